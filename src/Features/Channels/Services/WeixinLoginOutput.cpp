/*
 * Stateless text helpers: escape sequences are removed by one regular expression, and the stripped
 * text is then searched for success wording or measured in lines.
 */
#include "Features/Channels/Services/WeixinLoginOutput.h"

#include <QRegularExpression>

namespace WeixinLoginOutput {

QString withoutTerminalSequences(const QString &text)
{
    static const QRegularExpression sequences(
        QStringLiteral("\\x1b\\[[0-9;]*[A-Za-z]|\\x1b\\][^\\x07]*\\x07|\\x1b\\([A-Z]"));
    return QString(text).remove(sequences);
}

bool reportsSuccess(const QString &strippedText)
{
    const QString lowered = strippedText.toLower();
    return lowered.contains(QLatin1String("successfully")) || lowered.contains(QStringLiteral("登录成功"))
           || lowered.contains(QStringLiteral("连接成功"));
}

qsizetype lineCount(const QString &strippedText)
{
    // One more than the line breaks, so empty text counts as 1 and a single line with its final
    // break as 2.
    return strippedText.count(QLatin1Char('\n')) + 1;
}

} // namespace WeixinLoginOutput
