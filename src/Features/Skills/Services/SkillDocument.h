#pragma once

#include <QHash>
#include <QString>

// The parts of a SKILL.md: the front matter fenced by "---" lines, and the
// Markdown body after it.
namespace SkillDocument {

// Keys and values of the front matter, values without surrounding quotes; a
// later key replaces an earlier one. Empty without a leading "---" line.
QHash<QString, QString> parseFrontmatter(const QString &text);
// The text after the front matter's closing "---" (CR LF made LF); the text
// unchanged when it has no complete front matter.
QString stripFrontmatter(const QString &text);
// The first body line that is neither empty, a heading nor a code fence.
QString firstParagraph(const QString &text);
// The body trimmed; the fallback when nothing is left.
QString markdownBody(const QString &text, const QString &fallback);

} // namespace SkillDocument
