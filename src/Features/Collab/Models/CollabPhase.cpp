/*
 * Translates phases to and from their stored names through one table that both directions scan, so
 * a row added there serves writing and reading alike. A failed lookup is not an error here: it
 * gives a null string or none, and the caller has to handle it.
 */
#include "Features/Collab/Models/CollabPhase.h"

#include <array>
#include <utility>

namespace CollabPhases {

namespace {

// A phase without a row would be saved as an empty text, which fromRawValue then rejects when the
// session is read back.
constexpr std::array<std::pair<CollabPhase, const char *>, 8> rawValues{{
    {CollabPhase::Clarifying, "clarifying"},
    {CollabPhase::Researching, "researching"},
    {CollabPhase::Decomposing, "decomposing"},
    {CollabPhase::AwaitingApproval, "awaitingApproval"},
    {CollabPhase::Executing, "executing"},
    {CollabPhase::Verifying, "verifying"},
    {CollabPhase::Summarizing, "summarizing"},
    {CollabPhase::Completed, "completed"},
}};

} // namespace

QString rawValue(CollabPhase phase)
{
    for (const auto &[value, raw] : rawValues) {
        if (value == phase)
            return QString::fromLatin1(raw);
    }
    return QString();
}

std::optional<CollabPhase> fromRawValue(const QString &text)
{
    for (const auto &[value, raw] : rawValues) {
        if (text == QLatin1String(raw))
            return value;
    }
    return std::nullopt;
}

} // namespace CollabPhases
