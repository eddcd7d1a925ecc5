#pragma once

#include <QString>

// The URL scheme that serves the web view's pages and KaTeX's fonts from
// the app itself, so pages need neither file:// nor the network.
namespace MarkdownPageScheme {

QString name();
// Must run before the first web view is made.
void registerScheme();

} // namespace MarkdownPageScheme
