#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The login code the core prints as text art: full, upper-half and lower-half
// blocks, each text line carrying two rows of modules.
namespace AsciiQrCode {

// Pixels of one module; a text cell is one module wide and two high.
inline constexpr int moduleSize = 4;

// Whether a line, trimmed of white space, belongs to a code block: only
// spaces and block glyphs, at least five glyphs, at least eleven characters.
bool isCodeLine(const QString &trimmedLine);
// The block glyphs in the text.
qsizetype glyphCount(const QString &text);

// The first run of at least five consecutive code lines as a black-on-white
// image, the block's common indentation removed so that its rows keep their
// places; none when there is no such run.
std::optional<QImage> parseAsciiQRCode(const QString &text);

} // namespace AsciiQrCode
