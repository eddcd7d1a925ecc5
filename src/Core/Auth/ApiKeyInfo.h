#pragma once

#include <QMetaType>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One API key of the account; `fullKey` is the secret sent to the model endpoint.
struct ApiKeyInfo
{
    Q_GADGET
    QML_VALUE_TYPE(apiKeyInfo)
    Q_PROPERTY(QString keyId MEMBER keyId CONSTANT)
    Q_PROPERTY(QString keyName MEMBER keyName CONSTANT)
    Q_PROPERTY(QStringList models MEMBER models CONSTANT)
    Q_PROPERTY(QString label READ labelText CONSTANT)
    Q_PROPERTY(qint64 status MEMBER status CONSTANT)

public:
    QString keyId;
    QString keyName;
    QString fullKey;
    QStringList models;
    std::optional<QString> label;
    qint64 status = 0;

    QString labelText() const { return label.value_or(QString()); }

    bool operator==(const ApiKeyInfo &other) const = default;
};

Q_DECLARE_METATYPE(ApiKeyInfo)
