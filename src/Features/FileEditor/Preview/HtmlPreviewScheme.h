#pragma once

#include <QString>

// The URL scheme the HTML preview's page is served on: its paths are those of
// the HTML file's folder, so relative links resolve there and ".." stops at
// the folder itself, and a page of this scheme cannot reach file:// URLs.
namespace HtmlPreviewScheme {

QString name();
// Must run before the web engine starts (before the application object).
void registerScheme();

} // namespace HtmlPreviewScheme
