#pragma once

#include <QString>

// The page of the Markdown preview: the file's Markdown converted by the
// chat's converter, in a light or dark palette, with KaTeX when the text has
// math. Its content security policy runs only the page's own scripts and
// loads no remote content but https images, as the chat's pages do.
namespace MarkdownPreviewPage {

QString build(const QString &markdown, bool dark, const QString &scriptNonce);
QString styleSheet(bool dark);

} // namespace MarkdownPreviewPage
