#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The look of a catalog action button by tone, appearance and pressed state.
class CatalogActionButtonStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Tone { Install, Neutral, Destructive };
    Q_ENUM(Tone)
    enum ButtonState { Normal, Loading, Completed, Disabled };
    Q_ENUM(ButtonState)

    using QObject::QObject;

    Q_INVOKABLE static QColor foregroundColor(int tone, bool dark);
    // The fill, already at its pressed (0.78) or resting (1.0) strength.
    Q_INVOKABLE static QColor backgroundColor(int tone, bool dark, bool pressed);
    Q_INVOKABLE static QColor borderColor(int tone, bool dark, bool pressed);
    Q_INVOKABLE static qreal borderWidth(int tone);
    Q_INVOKABLE static bool isDisabled(int state) { return state != Normal; }
    Q_INVOKABLE static qreal opacity(int state) { return isDisabled(state) ? 0.55 : 1.0; }
};
