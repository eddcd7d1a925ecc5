/*
 * Turns values into single-quoted words for a shell command line.
 */
#include "ShellQuote.h"

QString shellQuote(const QString &value)
{
    QString escaped = value;
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString shellQuoteJoined(const QStringList &values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString &value : values)
        quoted.append(shellQuote(value));
    return quoted.join(QLatin1Char(' '));
}
