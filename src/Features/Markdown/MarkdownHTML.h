#pragma once

#include <QString>

// The app's own small Markdown-to-HTML converter for the web view: line by
// line, no nesting, display math carried through untouched for KaTeX.
namespace MarkdownHTML {

QString convertMarkdown(const QString &text);
// A full, self-styled page. `scriptNonce` is the only inline script the
// page's content security policy lets run.
QString buildHTML(const QString &text, bool dark, const QString &scriptNonce);
bool containsMath(const QString &text);

// Exposed for the tests of the block rules.
QString processInline(const QString &text);
QString fastTrim(const QString &text);
bool isHorizontalRule(const QString &text);

} // namespace MarkdownHTML
