#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The plugins page's amber install colour and the install control's faces,
// in both appearances. The control follows the whole row's hover.
class PluginInstallPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor amber READ amber CONSTANT)

public:
    using QObject::QObject;

    static QColor amber();
    Q_INVOKABLE static QColor installFill(bool isDark, bool rowHovered);
    Q_INVOKABLE static QColor installBorder(bool rowHovered);
};
