#pragma once

#include <QSet>
#include <QString>

// ~/.orvane/quorvex-trusted-skills.json: the names of the skills the app
// installed itself, which the installed list shows as coming from its
// catalog. A compact JSON array, sorted ignoring case; names compare exactly.
namespace SkillTrustStore {

QString filePath();
// Empty when the file is missing or not a JSON array of strings.
QSet<QString> load();
// Trimmed; a blank name changes nothing.
void mark(const QString &name);
void unmark(const QString &name);

} // namespace SkillTrustStore
