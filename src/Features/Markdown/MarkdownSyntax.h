#pragma once

#include <QString>

// What in a Markdown text needs more than Qt's rich text to show right.
namespace MarkdownSyntax {

bool containsMathSyntax(const QString &text);
bool containsHtmlBlockTag(const QString &text);

} // namespace MarkdownSyntax
