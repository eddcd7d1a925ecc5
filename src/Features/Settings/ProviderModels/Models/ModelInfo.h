#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

// One row of the core's model table. Every parsed row gets a fresh id, so
// rows of two loads never compare equal.
struct ModelInfo
{
    Q_GADGET
    QML_VALUE_TYPE(modelInfo)
    Q_PROPERTY(QString modelId MEMBER modelId CONSTANT)
    Q_PROPERTY(QString input MEMBER input CONSTANT)
    Q_PROPERTY(QString contextLength MEMBER contextLength CONSTANT)
    Q_PROPERTY(bool local MEMBER local CONSTANT)
    Q_PROPERTY(bool authenticated MEMBER authenticated CONSTANT)
    Q_PROPERTY(bool isDefault MEMBER isDefault)
    Q_PROPERTY(bool supportsImage MEMBER supportsImage CONSTANT)
    Q_PROPERTY(QString tags MEMBER tags CONSTANT)

public:
    QUuid id = QUuid::createUuid();
    QString modelId;
    QString input;         // as printed, e.g. "text+image"
    QString contextLength; // as printed, e.g. "128k"
    bool local = false;
    bool authenticated = false;
    bool isDefault = false;
    bool supportsImage = false;
    QString tags; // as printed, e.g. "default,configured"

    bool operator==(const ModelInfo &) const = default;
};

Q_DECLARE_METATYPE(ModelInfo)
