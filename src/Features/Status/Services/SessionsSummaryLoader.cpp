/*
 * Runs the sessions command, strips terminal escapes from its output, finds the JSON in it and
 * folds the entries into totals and one row per agent. load() drives this and publishes the result
 * through the view model it owns, with the loading flag set during the run. parse() is static and
 * keeps no state, so it works on any text. Output that yields no entries gives nullopt rather than
 * a summary of zeros.
 */
#include "Features/Status/Services/SessionsSummaryLoader.h"

#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Platform/SaturatingNumbers.h"
#include "Platform/TerminalEscapes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double sessionsCommandTimeoutSeconds = 15;

// Running sums for one agent while parse() walks the entries; the model is that of the agent's
// last entry in the JSON.
struct AgentAccum
{
    QString model;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 totalTokens = 0;
    // Milliseconds since 1970, kept as the JSON's double until agentInfo() converts it; 0 means no
    // time was seen.
    double latestUpdatedAt = 0;
    qint64 sessionCount = 0;
};

// The array's elements when every one is an object; else nothing.
QJsonArray objectsOnly(const QJsonArray &array)
{
    // A single entry that is no object discards the whole array; an empty array passes the test
    // and comes back empty.
    const bool allObjects = std::all_of(array.begin(), array.end(), [](const QJsonValue &entry) { return entry.isObject(); });
    return allObjects ? array : QJsonArray();
}

// The document from the first `opener` to the end; strict, so nothing may follow it.
QJsonDocument documentFrom(const QString &text, QChar opener)
{
    // The command merges its error stream into the output, so text may stand before the JSON:
    // "note {...}" is parsed from the brace on. An opener within that text is found first and
    // makes the parse fail.
    const qsizetype start = text.indexOf(opener);
    if (start < 0)
        return {};
    return QJsonDocument::fromJson(text.mid(start).toUtf8());
}

QJsonArray sessionEntries(const QString &text)
{
    const QJsonDocument object = documentFrom(text, QLatin1Char('{'));
    if (object.isObject()) {
        const QJsonValue sessions = object.object().value(QLatin1String("sessions"));
        if (const QJsonArray entries = objectsOnly(sessions.toArray()); sessions.isArray() && !entries.isEmpty())
            return entries;
    }
    // A bare array such as [{"agentId":"a"}] ends up here: the try above starts at the inner brace
    // and fails on the closing bracket left over. An object with an empty sessions list fails here
    // in turn on its closing brace, giving no entries.
    const QJsonDocument array = documentFrom(text, QLatin1Char('['));
    return array.isArray() ? objectsOnly(array.array()) : QJsonArray();
}

// A count only when the number is whole: fractions and strings count nothing.
qint64 wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // 1200.0 counts as 1200 and 12.5 as 0. A number like 1e30 is whole too, so it is clamped
    // before it becomes a qint64.
    return number == std::trunc(number) ? SaturatingNumbers::clampedInteger(number) : 0;
}

AgentSessionInfo agentInfo(const QString &agentId, const AgentAccum &accum)
{
    AgentSessionInfo info;
    // Made anew on each parse, so it cannot match an agent across two loads; agentId can.
    info.id = QUuid::createUuid();
    info.agentId = agentId;
    info.model = accum.model;
    info.inputTokens = accum.inputTokens;
    info.outputTokens = accum.outputTokens;
    info.totalTokens = accum.totalTokens;
    info.sessionCount = accum.sessionCount;
    // A time of zero or less leaves lastActiveAt unset, which places the agent after those with a
    // time.
    if (accum.latestUpdatedAt > 0)
        info.lastActiveAt = QDateTime::fromMSecsSinceEpoch(SaturatingNumbers::clampedInteger(accum.latestUpdatedAt), Qt::UTC);
    return info;
}

} // namespace

std::optional<SessionsSummary> SessionsSummaryLoader::parse(const std::optional<QString> &output)
{
    if (!output)
        return std::nullopt;
    const QJsonArray entries = sessionEntries(TerminalEscapes::removed(*output));
    if (entries.isEmpty())
        return std::nullopt;

    SessionsSummary summary;
    QHash<QString, AgentAccum> accums;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const qint64 input = wholeNumber(entry.value(QLatin1String("inputTokens")));
        const qint64 output = wholeNumber(entry.value(QLatin1String("outputTokens")));
        const qint64 total = wholeNumber(entry.value(QLatin1String("totalTokens")));
        summary.totalInput = SaturatingNumbers::add(summary.totalInput, input);
        summary.totalOutput = SaturatingNumbers::add(summary.totalOutput, output);
        summary.totalTokens = SaturatingNumbers::add(summary.totalTokens, total);
        const QString agentId = entry.value(QLatin1String("agentId")).toString();
        // An entry without an agent still counts in the totals and in totalSessions, so the rows
        // may add up to less than the summary.
        if (agentId.isEmpty())
            continue;
        // The first entry of an agent inserts a zeroed record here; later ones add to it.
        AgentAccum &accum = accums[agentId];
        accum.inputTokens = SaturatingNumbers::add(accum.inputTokens, input);
        accum.outputTokens = SaturatingNumbers::add(accum.outputTokens, output);
        accum.totalTokens = SaturatingNumbers::add(accum.totalTokens, total);
        accum.latestUpdatedAt = std::max(accum.latestUpdatedAt, entry.value(QLatin1String("updatedAt")).toDouble(0));
        accum.sessionCount += 1;
        accum.model = entry.value(QLatin1String("model")).toString();
    }
    // QHash yields its keys in no fixed order; the sort below gives the rows theirs.
    for (auto it = accums.cbegin(); it != accums.cend(); ++it)
        summary.agents.append(agentInfo(it.key(), it.value()));
    // Newest first; an agent without a time comes after every one with a time.
    std::stable_sort(summary.agents.begin(), summary.agents.end(), [](const AgentSessionInfo &a, const AgentSessionInfo &b) {
        // Two agents without a time compare false both ways, as the sort's strict ordering
        // requires, and the dereferences below run only when both have one.
        if (!a.lastActiveAt || !b.lastActiveAt)
            return a.lastActiveAt.has_value() && !b.lastActiveAt.has_value();
        return *a.lastActiveAt > *b.lastActiveAt;
    });
    summary.totalSessions = entries.size();
    return summary;
}

SessionsSummaryLoader::SessionsSummaryLoader(CoreCommandOperations core, QObject *parent)
    : QObject(parent)
    , m_core(std::move(core))
    , m_summary(new StatusSummaryViewModel(this))
{
}

QCoro::Task<> SessionsSummaryLoader::load()
{
    QPointer<SessionsSummaryLoader> self(this);
    m_summary->setLoadingSessionsSummary(true);
    auto run = m_core.runCommand(QStringLiteral("orvane sessions --all-agents --json 2>&1"), sessionsCommandTimeoutSeconds);
    const ShellResult result = co_await std::move(run);
    // The view model is a child of this object and is gone with it, so neither setter may be
    // called then.
    if (!self)
        co_return;
    // The result goes in before the flag drops, so whatever reacts to the end of loading already
    // finds it there.
    m_summary->setSessionsSummary(parse(result.output));
    m_summary->setLoadingSessionsSummary(false);
}
