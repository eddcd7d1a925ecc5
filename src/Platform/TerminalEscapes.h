#pragma once

#include <QString>

// Command output meant for a terminal, read as plain text.
namespace TerminalEscapes {

// The text without its colour and cursor sequences (ESC "[" digits and ";" then a letter).
QString removed(QString text);

} // namespace TerminalEscapes
