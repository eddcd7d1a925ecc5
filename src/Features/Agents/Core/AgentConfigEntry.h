#pragma once

#include "Features/Agents/SubAgents/SubAgentInfo.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// An agent's entry in the array "agents" → "list" of the core's configuration,
// read the way the agent records take it. A value of another type than the one
// a key should have counts as missing.
namespace AgentConfigEntry {

// The entries, when "agents" is an object whose "list" is an array of objects only.
std::optional<QList<QJsonObject>> entries(const QJsonObject &root);

// The first non-empty entry with this id in the file at `configPath`; none when
// the file is missing, unreadable or of another shape, or has no such entry.
std::optional<QJsonObject> find(const QString &configPath, const QString &agentId);

// "<from> → <to>" per binding object with both texts; "bindingDetails" only
// when "bindings" is not an array of objects.
QStringList bindingLines(const QJsonObject &entry);

// The agent's record from its entry and the files of its workspace. The name
// is IDENTITY.md's, else the entry's non-empty identity name, else the entry's
// own name (even empty), else the id; without "isDefault" only "main" is the default.
SubAgentInfo record(const QString &agentId, const QJsonObject &entry, const QString &workspace);

} // namespace AgentConfigEntry
