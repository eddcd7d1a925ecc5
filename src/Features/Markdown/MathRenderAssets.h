#pragma once

#include <QString>

// KaTeX's style sheet, library and auto-render extension, read once from the
// app's resources, and the page elements built from them.
namespace MathRenderAssets {

bool isAvailable();
QString styleTag(const QString &markdown);
QString scriptTag(const QString &markdown, const QString &scriptNonce);
// Defines window.__qvxRenderMath and runs it once on the body.
QString mathFunctionDefinition();

} // namespace MathRenderAssets
