/*
 * Cuts captured shell text at the exit-status marker into the command's own output and a number,
 * or gives none.
 */
#include "SafeGatewayShellResult.h"

#include <QRegularExpression>

std::optional<SafeGatewayShellResult> SafeGatewayShellResult::decode(const std::optional<QString> &output)
{
    if (!output)
        return std::nullopt;
    const QString markerText = QString::fromLatin1(marker);
    // The last marker counts, so a command that prints the same text itself does not cut its
    // output short.
    const qsizetype at = output->lastIndexOf(markerText);
    if (at < 0)
        return std::nullopt;
    const QString statusLine = output->mid(at + markerText.size()).trimmed().section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?\\d+$"));
    if (!wholeNumber.match(statusLine).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Digits can still overflow: 99999999999 passes the pattern but fails here.
    const int status = statusLine.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return SafeGatewayShellResult{output->left(at).trimmed(), status};
}
