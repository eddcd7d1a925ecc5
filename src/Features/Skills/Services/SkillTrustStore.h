#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <expected>

// ~/.orvane/quorvex-trusted-skills.json: the names of the skills the app
// installed itself, which the installed list shows as coming from its
// catalog. A compact JSON array, sorted ignoring case; names compare exactly.
namespace SkillTrustStore {

QString filePath();
// Empty when the file is missing or not a JSON array of strings.
QSet<QString> load();
// Each name (trimmed; a blank one changes nothing) trusted or not, written
// at once; on a failure the file stays as it was.
std::expected<void, QString> change(const QHash<QString, bool> &trustByName);
std::expected<void, QString> mark(const QString &name);
std::expected<void, QString> unmark(const QString &name);
// The names on file with the changes not yet saved laid over them.
QSet<QString> withChanges(QSet<QString> names, const QHash<QString, bool> &trustByName);

} // namespace SkillTrustStore
