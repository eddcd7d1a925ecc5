#pragma once

#include "Features/FileEditor/Syntax/SyntaxRole.h"

#include <QColor>

// The editor's syntax colours in the light and the dark appearance: the
// system's pink, green, gray, orange, teal, blue, purple and red.
namespace SyntaxPalette {

QColor color(SyntaxRole role, bool dark);

} // namespace SyntaxPalette
