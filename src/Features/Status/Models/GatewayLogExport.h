#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Writing the logs page's lines to a text file the user picked.
namespace GatewayLogExport {
// "orvane-gateway-logs-" and the time as seconds since 1970 with their fraction, then ".txt".
QString suggestedFileName(const QDateTime &now);
// Every line, joined by line breaks with none after the last; atomic, replaces the file.
bool write(const QStringList &lines, const QString &path);
} // namespace GatewayLogExport
