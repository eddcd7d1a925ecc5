/*
 * Works out an agent's workspace folder from configuration JSON, falling back step by step from
 * the agent's own entry to the shared defaults and then to folders in the home directory. The
 * overloads without a configuration read it from disk on every call and treat a failed read as an
 * empty one. resolve() looks only at the configuration, while effective() starts from its answer
 * and also checks the disk for the marker file.
 */
#include "Features/Agents/Core/AgentWorkspaceLocator.h"

#include "Features/Agents/Core/AgentConfigFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/TextBoundaries.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <optional>

namespace AgentWorkspaceLocator {

namespace {

using AgentConfigFile::expandTilde;

const QString kAgents = QStringLiteral("agents");
const QString kDefaults = QStringLiteral("defaults");
const QString kWorkspace = QStringLiteral("workspace");
const QString kMain = QStringLiteral("main");
const QString workspaceMarker = QStringLiteral("orvane-workspace-state.json");

// Turns a non-string, an empty or a blank value into nullopt, so callers treat all three as not
// configured.
std::optional<QString> nonBlankString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = trimmedOfSpacesAndTabs(value.toString());
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// The first entry flagged with a JSON true wins, then the first entry in the list; an id that is
// missing or no string gives "main", as does an empty list.
QString defaultAgentId(const QJsonArray &list)
{
    for (const QJsonValue &entry : list) {
        const QJsonObject object = entry.toObject();
        if (object.value(QLatin1String("default")) == QJsonValue(true))
            return object.value(QLatin1String("id")).isString() ? object.value(QLatin1String("id")).toString() : kMain;
    }
    const QJsonValue first = list.isEmpty() ? QJsonValue() : list.first().toObject().value(QLatin1String("id"));
    return first.isString() ? first.toString() : kMain;
}

QString homeFolder(const QString &name)
{
    return QDir(HomeDirectory::orvaneDirectory()).filePath(name);
}

} // namespace

QString resolve(const QString &agentId, const QJsonObject &config)
{
    const QJsonArray list = AgentConfigFile::agentList(config).value_or(QJsonArray());
    for (const QJsonValue &entry : list) {
        const QJsonObject object = entry.toObject();
        // The isString() test matters for an empty agentId: a missing id also converts to an empty
        // string and would otherwise match.
        if (object.value(QLatin1String("id")).toString() != agentId || !object.value(QLatin1String("id")).isString())
            continue;
        if (const auto workspace = nonBlankString(object.value(kWorkspace)))
            return expandTilde(*workspace);
        // The first entry with this id decides; a later duplicate is not consulted even if this
        // one names no workspace.
        break;
    }

    const QJsonValue agents = config.value(kAgents);
    const auto defaultsWorkspace = nonBlankString(agents.toObject().value(kDefaults).toObject().value(kWorkspace));
    if (agentId == defaultAgentId(list))
        return defaultsWorkspace ? expandTilde(*defaultsWorkspace) : homeFolder(kWorkspace);
    if (!agents.isObject() || !defaultsWorkspace)
        return homeFolder(QStringLiteral("workspace-") + agentId);
    // With defaults of "/w", the default agent gets "/w" itself and an agent "ops" gets "/w/ops".
    return QDir(expandTilde(*defaultsWorkspace)).filePath(agentId);
}

QString resolve(const QString &agentId)
{
    const auto config = AgentConfigFile::read(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")));
    return resolve(agentId, config.value_or(QJsonObject()));
}

QString effective(const QString &agentId, const QJsonObject &config)
{
    const QString resolved = resolve(agentId, config);
    if (QFileInfo::exists(QDir(resolved).filePath(workspaceMarker)))
        return resolved;
    const QString nested = QDir(resolved).filePath(agentId);
    // The nested folder is chosen only when it holds the marker and the resolved one does not;
    // with no marker in either, the resolved folder stands.
    return QFileInfo::exists(QDir(nested).filePath(workspaceMarker)) ? nested : resolved;
}

QString effective(const QString &agentId)
{
    const auto config = AgentConfigFile::read(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")));
    return effective(agentId, config.value_or(QJsonObject()));
}

} // namespace AgentWorkspaceLocator
