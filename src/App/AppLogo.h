#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The app's logo, drawn from its SVG straight into the item, keeping its
// aspect. An Image of the file would first load every image format plugin
// the system has to learn the file names it may try, which is most of a
// start's work before the sign-in screen shows.
class AppLogo : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr const char *resourcePath = ":/Images/Logo1.svg";

    explicit AppLogo(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
};
