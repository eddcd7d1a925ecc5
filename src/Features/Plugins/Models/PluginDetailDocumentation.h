#pragma once

#include <QString>

// The documentation the detail card shows: the Markdown without its leading
// headings and blank lines (the card has its own title), or the description
// when nothing else is left.
QString pluginDetailDocumentation(const QString &documentationMarkdown, const QString &description);
