/*
 * Decides from the status text whether the channel is usable; the first matching line settles it,
 * and absent output or no matching line counts as not ready.
 */
#include "SafeGatewayChannelVerification.h"

#include <QStringList>

bool SafeGatewayChannelVerification::isDingTalkReady(const std::optional<QString> &output)
{
    if (!output)
        return false;
    for (const QString &rawLine : output->split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed().toLower();
        if (!line.startsWith(QStringLiteral("- dingtalk ")) && !line.startsWith(QStringLiteral("- dingtalk-connector ")))
            continue;
        if (!line.contains(QStringLiteral("enabled")) || !line.contains(QStringLiteral("configured")))
            return false;
        // Needed besides the check above, because "not configured" also contains "configured".
        for (const char *bad : {"not configured", "not linked", "disconnected", "error:"}) {
            if (line.contains(QLatin1String(bad)))
                return false;
        }
        return true;
    }
    return false;
}
