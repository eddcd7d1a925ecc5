#pragma once

#include <QJsonObject>
#include <QString>

// Where an agent's workspace is, as the core's configuration places it.
namespace AgentWorkspaceLocator {

// The folder the configuration names: the agent's own entry, else the
// defaults' folder (the default agent's own, another agent's beneath it),
// else the core's "workspace" / "workspace-<id>" folders.
QString resolve(const QString &agentId, const QJsonObject &config);
// The same from the configuration file on disk.
QString resolve(const QString &agentId);
// The folder the core works in: the resolved one, or the agent's folder
// inside it when only that one carries the core's workspace marker.
QString effective(const QString &agentId, const QJsonObject &config);
QString effective(const QString &agentId);

} // namespace AgentWorkspaceLocator
