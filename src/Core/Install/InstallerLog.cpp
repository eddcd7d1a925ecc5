#include "InstallerLog.h"

#include <QLocale>
#include <QTime>

QString installerLogLine(const QString &message)
{
    return QStringLiteral("[%1] %2\n").arg(QLocale().toString(QTime::currentTime(), QStringLiteral("HH:mm:ss")), message);
}
