#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The two fixed colours of the catalog action buttons.
class CatalogActionPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor copper READ copper CONSTANT)

public:
    using QObject::QObject;

    static QColor amber();
    static QColor copper();
};
