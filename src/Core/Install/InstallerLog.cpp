/*
 * Formats the log lines and status texts of the installers.
 */
#include "InstallerLog.h"

#include "Localization/I18n.h"

#include <QLocale>
#include <QTime>

QString installerLogLine(const QString &message)
{
    // Both places are filled in one arg() call, so a "%1" inside the message stays as it is.
    return QStringLiteral("[%1] %2\n").arg(QLocale().toString(QTime::currentTime(), QStringLiteral("HH:mm:ss")), message);
}

QString installerStatusText(const char *key, const QVariantList &arguments)
{
    return arguments.isEmpty() ? I18n::t(QLatin1String(key)) : I18n::format(QLatin1String(key), std::nullopt, arguments);
}
