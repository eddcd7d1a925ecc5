/*
 * Turns one gateway payload into at most one activity event with a kind, an optional detail and a
 * key. parseGatewayActivity tries the model reading, then the agent reading, then the stream type,
 * and the first that yields an event wins. Each field is looked up under several alternative
 * names, in the data object and for some fields also in the payload around it. Events with the
 * same prefix and call id get the same key. The name lists and the tool table are static locals,
 * built on first use.
 */
#include "GatewayActivityEvent.h"

#include "GatewayJsonReaders.h"

#include <QHash>
#include <QStringList>

using namespace GatewayJsonReaders;
using Kind = GatewayActivityEvent::Kind;

namespace {

// Names are listed in lower case because parseGatewayActivity lowers the tool name before the
// lookup. insert replaces an earlier entry, so a name listed twice would take the later kind.
const QHash<QString, Kind> &toolKinds()
{
    static const QHash<QString, Kind> table = [] {
        QHash<QString, Kind> kinds;
        const auto add = [&kinds](Kind kind, std::initializer_list<const char *> names) {
            for (const char *name : names)
                kinds.insert(QString::fromLatin1(name), kind);
        };
        add(Kind::readFiles, {"read", "read_file", "file_read"});
        add(Kind::ranCommands, {"exec", "bash", "shell", "command", "run_command"});
        add(Kind::createdFiles, {"write", "create_file"});
        add(Kind::editedFiles, {"edit", "patch", "apply_patch", "str_replace", "replace", "write_file"});
        add(Kind::searchedCode, {"grep", "rg", "search", "glob", "find", "list", "ls", "list_dir"});
        add(Kind::agentUsed, {"agent", "agents", "subagent", "subagents", "delegate", "dispatch_agent"});
        add(Kind::agentRecruited, {"recruit", "recruit_agent", "agent_recruit", "marketplace_agent"});
        return kinds;
    }();
    return table;
}

// Key lists are built once: a tool event is parsed for every call a run makes.
QStringList keyList(std::initializer_list<const char *> names)
{
    QStringList keys;
    keys.reserve(qsizetype(names.size()));
    for (const char *name : names)
        keys.append(QString::fromLatin1(name));
    return keys;
}

// The kind decides which fields may supply the detail: a command tool that carries a path but no
// command gets none. An unknown tool falls into the general list, as loadedTools does.
const QStringList &detailKeys(std::optional<Kind> kind)
{
    static const QStringList searchKeys = keyList({"query", "pattern", "path", "cwd", "command"});
    static const QStringList fileKeys = keyList({"path", "file", "filePath", "target", "resolvedPath"});
    static const QStringList commandKeys = keyList({"command", "cmd"});
    static const QStringList agentKeys = keyList({"agentId", "agent", "subagent", "subAgentId", "name", "role"});
    static const QStringList otherKeys = keyList({"path", "command", "query", "name", "agentId", "agent"});
    switch (kind.value_or(Kind::loadedTools)) {
    case Kind::searchedCode:
        return searchKeys;
    case Kind::readFiles:
    case Kind::editedFiles:
    case Kind::createdFiles:
        return fileKeys;
    case Kind::ranCommands:
        return commandKeys;
    case Kind::agentUsed:
    case Kind::agentRecruited:
        return agentKeys;
    default:
        return otherKeys;
    }
}

// All keys are tried in the first object before the second is consulted, so a late key in the
// first beats an early key in the second.
std::optional<QString> firstStringIn(const QJsonObject &first, const QJsonObject &second, const QStringList &keys)
{
    if (auto found = firstString(first, keys))
        return found;
    return firstString(second, keys);
}

// `seq` as text, untrimmed; empty when absent.
QString sequenceText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    return textRendering(value);
}

// Matches substrings and respects case, so the text has to be lowered beforehand.
bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    return std::any_of(needles.begin(), needles.end(), [&text](const char *needle) { return text.contains(QLatin1String(needle)); });
}

} // namespace

QString GatewayActivityEvent::rawValue(Kind kind)
{
    return ActivityEventKinds::rawValue(kind);
}

std::optional<Kind> GatewayActivityEvent::kindFromRawValue(const QString &raw)
{
    return ActivityEventKinds::fromRawValue(raw);
}

// The match is exact, so callers have to trim and lower the name first; "Bash" finds nothing.
std::optional<Kind> GatewayActivityEvent::activityKindByToolName(const QString &toolName)
{
    const auto it = toolKinds().constFind(toolName);
    if (it == toolKinds().cend())
        return std::nullopt;
    return *it;
}

// Looks in data itself, then in arguments, input and args, with the same keys each time. For
// "bash" with {"args": {"command": "ls"}}, data has neither command nor cmd, the first two nested
// objects are absent, and args supplies "ls". The text found passes through clippedDetail before
// it is returned.
std::optional<QString> GatewayActivityEvent::sanitizedActivityDetail(const std::optional<QString> &toolName,
                                                                     const QJsonObject &data)
{
    const QStringList &keys = detailKeys(toolName ? activityKindByToolName(*toolName) : std::nullopt);
    std::optional<QString> found = firstString(data, keys);
    for (const char *nested : {"arguments", "input", "args"}) {
        if (found)
            break;
        const QJsonValue inner = data.value(QLatin1String(nested));
        if (inner.isObject())
            found = firstString(inner.toObject(), keys);
    }
    if (!found)
        return std::nullopt;
    return clippedDetail(*found);
}

// Builds "tool:c1" from the prefix "tool" and the call id "c1". Without a call id, the run "r1",
// no seq and the fallback "bash:ls" give "tool:r1::bash:ls"; an absent part keeps its colon, so
// the positions do not shift.
QString GatewayActivityEvent::stableActivityKey(const QString &prefix, const QJsonObject &payload,
                                                const QJsonObject &data, const QString &fallback)
{
    static const QStringList callIdKeys = keyList({"toolCallId", "callId", "id"});
    if (const auto callId = firstStringIn(data, payload, callIdKeys))
        return prefix + QLatin1Char(':') + *callId;
    const QJsonValue runId = payload.value(QLatin1String("runId"));
    return QStringList{prefix, runId.isString() ? runId.toString() : QString(),
                       sequenceText(payload.value(QLatin1String("seq"))), fallback}
        .join(QLatin1Char(':'));
}

// Reads data only, not the payload. Provider "p" and model "m" give "p/m", and one of them alone
// stands without a slash. If both are blank the result is none, which lets the caller go on to the
// other readings.
std::optional<GatewayActivityEvent> GatewayActivityEvent::parseModelActivity(const QJsonObject &data,
                                                                            const QJsonObject &payload)
{
    static const QStringList providerKeys = keyList({"provider"});
    static const QStringList modelKeys = keyList({"model", "modelId"});
    const auto provider = firstString(data, providerKeys);
    const auto model = firstString(data, modelKeys);
    if (!provider && !model)
        return std::nullopt;
    QStringList parts;
    for (const auto &part : {provider, model}) {
        if (part && !part->trimmed().isEmpty())
            parts.append(part->trimmed());
    }
    const QString joined = parts.join(QLatin1Char('/'));
    if (joined.isEmpty())
        return std::nullopt;
    return GatewayActivityEvent{Kind::selectedModel, joined,
                                stableActivityKey(QStringLiteral("model"), payload, data, joined)};
}

// Needs a telling phase and, except for recruiting, an agent name. None hands the payload back to
// parseGatewayActivity, which then looks at the stream.
std::optional<GatewayActivityEvent> GatewayActivityEvent::parseAgentActivity(const QJsonObject &data,
                                                                            const QJsonObject &payload)
{
    static const QStringList phaseKeys = keyList({"phase", "action", "event", "status", "state"});
    static const QStringList agentKeys = keyList({"agentId", "agent", "subagent", "subAgentId", "name"});
    const QString phase = firstStringIn(data, payload, phaseKeys).value_or(QString()).trimmed().toLower();
    const auto found = firstStringIn(data, payload, agentKeys);
    const std::optional<QString> detail = found ? clippedDetail(*found) : std::nullopt;
    // The phase is part of the fallback, so without a call id two phases of the same agent still
    // get different keys.
    const auto event = [&](Kind kind) {
        return GatewayActivityEvent{kind, detail,
                                    stableActivityKey(QStringLiteral("agent"), payload, data,
                                                      phase + QLatin1Char(':') + detail.value_or(QString()))};
    };
    // This test comes first because a phase such as "recruit_agent" also contains "agent". It also
    // comes before the detail check, so a recruitment is reported even when no agent is named.
    if (containsAny(phase, {"recruit", "install"}))
        return event(Kind::agentRecruited);
    if (!detail)
        return std::nullopt;
    if (containsAny(phase, {"agent", "delegate", "dispatch", "subagent"}))
        return event(Kind::agentUsed);
    return std::nullopt;
}

std::optional<GatewayActivityEvent> GatewayActivityEvent::parseGatewayActivity(const QJsonObject &payload)
{
    const QJsonValue streamValue = payload.value(QLatin1String("stream"));
    const QJsonValue dataValue = payload.value(QLatin1String("data"));
    const QJsonObject data = dataValue.isObject() ? dataValue.toObject() : QJsonObject();

    // Both readings run before the stream is looked at, so a tool event whose data names a model
    // is reported as selectedModel.
    if (auto model = parseModelActivity(data, payload))
        return model;
    if (auto agent = parseAgentActivity(data, payload))
        return agent;
    if (!streamValue.isString())
        return std::nullopt;
    const QString stream = streamValue.toString();

    // An error stream needs no tool name and carries no detail.
    if (stream == QLatin1String("error"))
        return GatewayActivityEvent{Kind::toolFailed, std::nullopt,
                                    stableActivityKey(QStringLiteral("agent-error"), payload, data, QString())};
    if (stream != QLatin1String("tool"))
        return std::nullopt;

    // "commandName" is accepted only inside data, not in the payload.
    static const QStringList dataNameKeys = keyList({"toolName", "name", "tool", "commandName"});
    static const QStringList payloadNameKeys = keyList({"toolName", "name", "tool"});
    static const QStringList statusKeys = keyList({"status", "state", "phase"});
    std::optional<QString> rawName = firstString(data, dataNameKeys);
    if (!rawName)
        rawName = firstString(payload, payloadNameKeys);
    // The lowered copy serves the lookup and the key, while rawName keeps the sender's spelling
    // for use as a detail.
    const std::optional<QString> toolName = rawName ? std::optional(rawName->trimmed().toLower()) : std::nullopt;

    const QString status = firstString(data, statusKeys)
                               .value_or(QString())
                               .toLower();
    // Either signal is enough: a true isError marks a failure whatever the status says.
    const bool failed = boolValue(data.value(QLatin1String("isError"))) || status == QLatin1String("error")
                        || status == QLatin1String("failed") || status == QLatin1String("failure");
    const std::optional<QString> detail = sanitizedActivityDetail(toolName, data);
    const QString key = stableActivityKey(QStringLiteral("tool"), payload, data,
                                          toolName.value_or(QStringLiteral("unknown")) + QLatin1Char(':')
                                              + detail.value_or(QString()));
    // Failure is handled before a name is required, so a failed call without a tool name is still
    // reported, with "unknown" in its fallback key. The raw name stands in when there is no
    // detail.
    if (failed)
        return GatewayActivityEvent{Kind::toolFailed, detail ? detail : rawName, key};
    if (!toolName || toolName->isEmpty())
        return std::nullopt;
    if (const auto kind = activityKindByToolName(*toolName)) {
        // Agent tools fall back to the tool name when no agent is given: "Delegate" alone yields
        // the detail "Delegate", while "bash" without a command yields none.
        const bool namesAgent = *kind == Kind::agentUsed || *kind == Kind::agentRecruited;
        return GatewayActivityEvent{*kind, (namesAgent && !detail) ? rawName : detail, key};
    }
    // A tool outside the table is shown by its own name; a detail found for it goes only into the
    // fallback key.
    return GatewayActivityEvent{Kind::loadedTools, rawName, key};
}
