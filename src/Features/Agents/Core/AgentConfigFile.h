#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The core's configuration file as the agent upkeep edits it: an untyped
// object, changed only where an edit says so.
namespace AgentConfigFile {

// The file's top-level object; nothing when it is missing, unreadable, not
// JSON or not an object.
std::optional<QJsonObject> read(const QString &configPath);

// An edit returns the changed configuration, or nothing when it has nothing to change.
using Edit = std::function<std::optional<QJsonObject>(QJsonObject)>;

// Applies the edit; when it changes something, re-reads the file, applies the
// edit to what is there now, copies the file to "<path>.bak" and writes the
// result atomically. Returns whether the file was rewritten.
bool update(const QString &configPath, const Edit &edit);

// The agent entries when `agents.list` is an array of objects; otherwise none.
std::optional<QJsonArray> agentList(const QJsonObject &config);

// A leading "~" becomes the home folder.
QString expandTilde(const QString &path);

} // namespace AgentConfigFile
