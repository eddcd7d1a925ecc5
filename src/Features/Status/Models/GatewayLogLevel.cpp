/*
 * Lower-cases a log line and tests it for fixed words, gravest first, so "INFO: 0 errors" reads as
 * Error.
 */
#include "Features/Status/Models/GatewayLogLevel.h"

GatewayLogLevel::Level GatewayLogLevel::levelOf(const QString &line)
{
    const QString lowered = line.toLower();
    if (lowered.contains(QLatin1String("error")) || lowered.contains(QLatin1String("fatal")))
        return Level::Error;
    if (lowered.contains(QLatin1String("warn")))
        return Level::Warning;
    if (lowered.contains(QLatin1String("info")))
        return Level::Info;
    return Level::Plain;
}
