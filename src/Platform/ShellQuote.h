#pragma once

#include <QString>
#include <QStringList>

// Quotes one value for a POSIX shell line: wrapped in single quotes, each
// single quote written as '\''. Every value that goes into a command line
// passes through here.
QString shellQuote(const QString &value);

// Quotes each value and joins them with blanks.
QString shellQuoteJoined(const QStringList &values);
