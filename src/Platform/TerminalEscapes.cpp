/*
 * Strips terminal control sequences from text with one regular expression, compiled on first use.
 */
#include "Platform/TerminalEscapes.h"

#include <QRegularExpression>

namespace TerminalEscapes {

QString removed(QString text)
{
    static const QRegularExpression sequence(QStringLiteral("\x1b\\[[0-9;]*[a-zA-Z]"));
    return text.remove(sequence);
}

} // namespace TerminalEscapes
