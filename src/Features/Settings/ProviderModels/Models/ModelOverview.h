#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The core's model status: its default and image models and the lists as printed.
struct ModelOverview
{
    Q_GADGET
    QML_VALUE_TYPE(modelOverview)
    Q_PROPERTY(QString defaultModel MEMBER defaultModel CONSTANT)
    Q_PROPERTY(QString imageModel READ imageModelText CONSTANT)
    // An empty but present image model still counts as one.
    Q_PROPERTY(bool hasImageModel READ hasImageModel CONSTANT)
    Q_PROPERTY(QString fallbacks MEMBER fallbacks CONSTANT)
    Q_PROPERTY(QString imageFallbacks MEMBER imageFallbacks CONSTANT)
    Q_PROPERTY(QString aliases MEMBER aliases CONSTANT)

public:
    static inline const QString noDefaultModel = QStringLiteral("-");

    QString defaultModel = noDefaultModel;
    std::optional<QString> imageModel;
    QString fallbacks;
    QString imageFallbacks;
    QString aliases;

    QString imageModelText() const { return imageModel.value_or(QString()); }
    bool hasImageModel() const { return imageModel.has_value(); }

    bool operator==(const ModelOverview &) const = default;
};

Q_DECLARE_METATYPE(ModelOverview)
