#pragma once

#include <QString>

// Markdown to HTML through cmark-gfm (tables, strikethrough, autolinks, task
// lists, tag filter) in its safe mode: raw HTML is left out and unsafe link
// schemes are blanked. The result feeds a rich-text QML text item.
namespace MarkdownRichText {

QString toHtml(const QString &markdown);

} // namespace MarkdownRichText
