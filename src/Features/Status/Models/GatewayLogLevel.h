#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The level a gateway log line reads as; the logs page colours lines by it.
namespace GatewayLogLevel {
Q_NAMESPACE
QML_ELEMENT

enum class Level { Error, Warning, Info, Plain };
Q_ENUM_NS(Level)

// First hit wins: "error" or "fatal", then "warn", then "info", anywhere in the line.
Level levelOf(const QString &line);
} // namespace GatewayLogLevel
