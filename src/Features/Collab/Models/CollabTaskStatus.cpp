/*
 * Stores a status as an object with a "type" name and, for a failure, a "reason". One table of
 * names serves both directions: toJson scans it by kind, fromJson by text. Reading tolerates an
 * unknown type but not a missing one, which is an error.
 */
#include "Features/Collab/Models/CollabTaskStatus.h"

#include "Localization/I18n.h"
#include "Platform/JsonFieldReaders.h"

#include <array>
#include <utility>

namespace {

using Kind = CollabTaskStatus::Kind;

constexpr std::array<std::pair<Kind, const char *>, 5> caseNames{{
    {Kind::pending, "pending"},
    {Kind::inProgress, "inProgress"},
    {Kind::completed, "completed"},
    {Kind::skipped, "skipped"},
    {Kind::failed, "failed"},
}};

} // namespace

QJsonObject CollabTaskStatus::toJson() const
{
    QJsonObject object;
    for (const auto &[value, name] : caseNames) {
        if (value == kind)
            object.insert(QStringLiteral("type"), QString::fromLatin1(name));
    }
    if (kind == Kind::failed)
        object.insert(QStringLiteral("reason"), reason);
    return object;
}

std::expected<CollabTaskStatus, QString> CollabTaskStatus::fromJson(const QJsonObject &object)
{
    const auto type = JsonFieldReaders::requiredString(object, "type");
    if (!type)
        return std::unexpected(type.error());
    for (const auto &[value, name] : caseNames) {
        if (*type != QLatin1String(name))
            continue;
        // The reason is looked at for a failure only, so a "skipped" object with a number as its
        // reason still reads as skipped.
        if (value != Kind::failed)
            return CollabTaskStatus{value, {}};
        const auto reason = JsonFieldReaders::optionalString(object, "reason");
        if (!reason)
            return std::unexpected(reason.error());
        // The fallback is looked up through I18n during the read and becomes the stored reason, so
        // the next save writes that text out.
        return failed(reason->value_or(I18n::t(QStringLiteral("collab.task.unknownReason"))));
    }
    return CollabTaskStatus{};
}
