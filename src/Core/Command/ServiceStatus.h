#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the gateway service; the raw values appear in the service log.
class ServiceStatusType
{
    Q_GADGET
    QML_NAMED_ELEMENT(ServiceStatus)
    QML_UNCREATABLE("enum only")

public:
    enum class Value { Running, Stopped, Starting, Stopping, Error, Unknown };
    Q_ENUM(Value)
};

using ServiceStatus = ServiceStatusType::Value;

QString serviceStatusRawValue(ServiceStatus status);
std::optional<ServiceStatus> serviceStatusFromRawValue(const QString &rawValue);
