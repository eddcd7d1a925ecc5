#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the gateway service; the raw values appear in the service log.
namespace ServiceStatusType {
Q_NAMESPACE
QML_NAMED_ELEMENT(ServiceStatus)

enum class Value { Running, Stopped, Starting, Stopping, Error, Unknown };
Q_ENUM_NS(Value)
} // namespace ServiceStatusType

using ServiceStatus = ServiceStatusType::Value;

QString serviceStatusRawValue(ServiceStatus status);
std::optional<ServiceStatus> serviceStatusFromRawValue(const QString &rawValue);
