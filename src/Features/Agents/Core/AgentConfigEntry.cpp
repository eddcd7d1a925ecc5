/*
 * Finds an agent's entry in the "agents" → "list" part of a JSON config and builds a SubAgentInfo
 * from it. The caller passes the entry from find or entries to record, which adds the binding
 * lines and the identity parsed from the loaded workspace content. Text fields that are missing or
 * of another type become empty strings, not errors.
 */
#include "AgentConfigEntry.h"

#include "Platform/AtomicJsonFile.h"

#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>

namespace AgentConfigEntry {

namespace {
QString text(const QJsonObject &entry, const char *key)
{
    return entry.value(QLatin1StringView(key)).toString();
}

// Takes the first non-empty name from the parsed identity, then from the entry's "identity"
// object. The entry's own "name" comes next and counts even when empty; the id stands in only when
// that field is no string.
QString displayName(const QString &agentId, const QJsonObject &entry, const QString &identityFileName)
{
    if (!identityFileName.isEmpty())
        return identityFileName;
    const QString identityName = entry.value(QLatin1StringView("identity")).toObject().value(QLatin1StringView("name")).toString();
    if (!identityName.isEmpty())
        return identityName;
    const QJsonValue ownName = entry.value(QLatin1StringView("name"));
    return ownName.isString() ? ownName.toString() : agentId;
}
}

std::optional<QList<QJsonObject>> entries(const QJsonObject &root)
{
    const QJsonValue agents = root.value(QLatin1StringView("agents"));
    if (!agents.isObject())
        return std::nullopt;
    return JsonFieldReaders::objectList(agents.toObject().value(QLatin1StringView("list")));
}

std::optional<QJsonObject> find(const QString &configPath, const QString &agentId)
{
    const AtomicJsonFile::ReadResult config = AtomicJsonFile::read(configPath);
    if (!config.ok() || !config.document.isObject())
        return std::nullopt;
    // A config without a usable list is searched as an empty one, so callers get the same nullopt
    // as for an unknown id or an unreadable file.
    for (const QJsonObject &entry : entries(config.object()).value_or(QList<QJsonObject>{})) {
        const QJsonValue id = entry.value(QLatin1StringView("id"));
        // Ids match as strings only: a numeric 7 in the config is not the agent "7". The first
        // match wins when an id occurs twice.
        if (!entry.isEmpty() && id.isString() && id.toString() == agentId)
            return entry;
    }
    return std::nullopt;
}

QStringList bindingLines(const QJsonObject &entry)
{
    // A readable "bindings" list wins even if it yields no lines; "bindingDetails" is consulted
    // only without one. An entry from "a" to "b" becomes "a → b", and one lacking either string is
    // skipped.
    if (const auto bindings = JsonFieldReaders::objectList(entry.value(QLatin1StringView("bindings")))) {
        QStringList lines;
        for (const QJsonObject &binding : *bindings) {
            const QJsonValue from = binding.value(QLatin1StringView("from"));
            const QJsonValue to = binding.value(QLatin1StringView("to"));
            if (from.isString() && to.isString())
                lines.append(from.toString() + QStringLiteral(" → ") + to.toString());
        }
        return lines;
    }
    const QJsonValue details = entry.value(QLatin1StringView("bindingDetails"));
    if (!details.isArray())
        return {};
    QStringList lines;
    for (const QJsonValue &line : details.toArray()) {
        // Unlike the bindings above, one element that is no string discards all the lines.
        if (!line.isString())
            return {};
        lines.append(line.toString());
    }
    return lines;
}

SubAgentInfo record(const QString &agentId, const QJsonObject &entry, const QString &workspace)
{
    SubAgentInfo info;
    info.id = agentId;
    info.workspace = workspace;
    info.model = text(entry, "model");
    const QJsonValue isDefault = entry.value(QLatin1StringView("isDefault"));
    // An explicit boolean decides, so "main" can be marked as not default; without one, only
    // "main" is the default.
    info.isDefault = isDefault.isBool() ? isDefault.toBool() : agentId == QLatin1StringView("main");
    info.agentDir = text(entry, "agentDir");
    info.identitySource = text(entry, "identitySource");
    info.bindingDetails = bindingLines(entry);
    info.bindingsCount = info.bindingDetails.size();
    // Has to come before parseIdentity, which reads the identityContent that nothing else here
    // fills.
    info.loadWorkspaceFiles();
    const ParsedIdentity identity = PersonaViewModel::parseIdentity(info.identityContent);
    info.creature = identity.creature;
    info.name = displayName(agentId, entry, identity.name);
    return info;
}

} // namespace AgentConfigEntry
