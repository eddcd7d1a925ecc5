/*
 * Turns the text a command line tool prints into lists of agents and models, and builds the main
 * agent's record from the config file. Both list parsers cut away what was printed before the
 * JSON, parse the rest and read each entry field by field. An entry without its string id or key
 * is left out while its neighbours are kept. Missing output and failed parses give an empty list,
 * so the result alone does not tell a failure from a tool that knows no agents or models.
 */
#include "SubAgentsViewModel.h"

#include "Features/Agents/Core/AgentConfigEntry.h"
#include "Features/Agents/Core/BlankTrim.h"
#include "Features/Agents/SubAgents/SubAgentsLog.h"
#include "Platform/JsonFieldReaders.h"
#include "Platform/PhaseLog.h"
#include "Platform/TerminalEscapes.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {
// A bracket counts only when it stands alone or is followed directly by a brace or a quote, so a
// log line such as "[info] ready" is not taken for the start of an array.
bool startsJson(QStringView line)
{
    const QString trimmed = trimmedOfBlanks(line);
    return trimmed == QLatin1StringView("[") || trimmed.startsWith(QLatin1StringView("[{"))
        || trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1StringView("[\""));
}

// The CLI's output from the first line that opens its JSON: colour codes
// removed, whatever it printed before the JSON dropped.
QString jsonTextOf(const QString &output)
{
    // A CR LF pair splits twice and leaves an empty line between, which is only white space to the
    // JSON parser.
    static const QRegularExpression lineBreak(QStringLiteral("[\\x{0A}-\\x{0D}\\x{85}\\x{2028}\\x{2029}]"));
    // Colour codes have to go first: an escape sequence in front of the opening bracket would hide
    // the start from startsJson.
    const QString cleaned = TerminalEscapes::removed(output);
    QString json;
    bool started = false;
    for (const QString &line : cleaned.split(lineBreak)) {
        // Once set, the flag stays set, so inner lines such as a lone closing brace are kept
        // although they open nothing.
        started = started || startsJson(line);
        if (started)
            json += line + QLatin1Char('\n');
    }
    return json;
}

QString typeName(const QJsonDocument &document)
{
    return document.isArray() ? QStringLiteral("array") : QStringLiteral("object");
}

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key)).toString();
}

// All or nothing: ["a", 1] gives an empty list and not ["a"]. A value that is no array gives an
// empty list as well.
QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return {};
        list.append(element.toString());
    }
    return list;
}

// The id is the one field an entry must have; the others fall back to a default when they are
// missing or of the wrong type.
std::optional<SubAgentInfo> agentFromEntry(const QJsonObject &entry)
{
    const QJsonValue id = entry.value(QLatin1StringView("id"));
    if (!id.isString())
        return std::nullopt;
    SubAgentInfo info;
    info.id = id.toString();
    const QJsonValue identityName = entry.value(QLatin1StringView("identityName"));
    const QJsonValue name = entry.value(QLatin1StringView("name"));
    // Falls back from identityName to name to id by type alone, so an identityName that is an
    // empty string is still used.
    info.name = identityName.isString() ? identityName.toString() : name.isString() ? name.toString() : info.id;
    info.model = text(entry, "model");
    info.isDefault = entry.value(QLatin1StringView("isDefault")).toBool(false);
    info.bindingsCount = JsonFieldReaders::integerValue(entry.value(QLatin1StringView("bindings"))).value_or(0);
    info.bindingDetails = texts(entry.value(QLatin1StringView("bindingDetails")));
    info.identitySource = text(entry, "identitySource");
    info.workspace = text(entry, "workspace");
    info.agentDir = text(entry, "agentDir");
    return info;
}
}

SubAgentInfoList SubAgentsViewModel::parseAgentList(const std::optional<QString> &output)
{
    if (!output) {
        subAgentsConsole().info(QStringLiteral("parseAgentList: output is nil"));
        return {};
    }
    subAgentsConsole().info(QStringLiteral("parseAgentList: output length=%1, first 200 chars: %2")
            .arg(output->size())
            .arg(output->left(200)));
    const QString json = jsonTextOf(*output);
    subAgentsConsole().info(QStringLiteral("parseAgentList: jsonString length=%1, first 100: %2")
            .arg(json.size())
            .arg(json.left(100)));
    if (json.isEmpty()) {
        subAgentsConsole().warning(QStringLiteral("parseAgentList: FAILED - empty json or data conversion"));
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // The list may be the document itself or sit under "agents". After a failed parse the document
    // is null and no array, so it takes the second way with an empty object.
    const auto entries = document.isArray()
        ? JsonFieldReaders::objectList(document.array())
        : JsonFieldReaders::objectList(document.object().value(QLatin1StringView("agents")));
    if (!entries) {
        subAgentsConsole().warning(QStringLiteral("parseAgentList: FAILED - JSON parse failed"));
        // A null document has no type to report, and typeName would call it an object.
        if (!document.isNull())
            subAgentsConsole().warning(QStringLiteral("parseAgentList: parsed type = ") + typeName(document));
        return {};
    }
    subAgentsConsole().info(QStringLiteral("parseAgentList: parsed %1 agents").arg(entries->size()));
    SubAgentInfoList agents;
    for (const QJsonObject &entry : *entries) {
        // Entries without an id drop out here, so the returned list can be shorter than the count
        // just logged.
        if (std::optional<SubAgentInfo> agent = agentFromEntry(entry))
            agents.append(std::move(*agent));
    }
    return agents;
}

// Accepts only an object with a "models" list; unlike parseAgentList it gives nothing for a bare
// array, and it logs none of its failures.
QList<ModelOption> SubAgentsViewModel::parseModelList(const std::optional<QString> &output)
{
    if (!output)
        return {};
    const QString json = jsonTextOf(*output);
    if (json.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return {};
    const auto entries = JsonFieldReaders::objectList(document.object().value(QLatin1StringView("models")));
    QList<ModelOption> models;
    for (const QJsonObject &entry : entries.value_or(QList<QJsonObject>())) {
        const QJsonValue key = entry.value(QLatin1StringView("key"));
        if (!key.isString())
            continue;
        const QJsonValue name = entry.value(QLatin1StringView("name"));
        // The key also serves as the display name when the entry has no string name.
        models.append(ModelOption{key.toString(), name.isString() ? name.toString() : key.toString(),
                                  texts(entry.value(QLatin1StringView("tags"))), key.toString()});
    }
    return models;
}

// The workspace has to exist, but a config without an entry for "main" is no failure: the record
// is then built from an empty object and the workspace path.
std::optional<SubAgentInfo> SubAgentsViewModel::readMainAgentFromConfig(const QString &mainWorkspace)
{
    if (!QFileInfo::exists(mainWorkspace)) {
        subAgentsConsole().info(QStringLiteral("readMainAgentFromConfig: no workspace at ") + mainWorkspace);
        return std::nullopt;
    }
    const QString mainId = QStringLiteral("main");
    return AgentConfigEntry::record(mainId, AgentConfigEntry::find(configPath(), mainId).value_or(QJsonObject()),
                                    mainWorkspace);
}
