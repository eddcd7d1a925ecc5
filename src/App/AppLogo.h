#pragma once

#include <QFuture>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The app's logo, drawn from its SVG, keeping its aspect. An Image of the
// file would first load every image format plugin the system has to learn
// the file names it may try, which is most of a start's work before the
// sign-in screen shows. The drawing is made on a worker as soon as the item
// knows its size, while the rest of the window is built, and the first paint
// takes it from there.
class AppLogo : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr const char *resourcePath = ":/Images/Logo1.svg";

    explicit AppLogo(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    // The logo drawn centred into an image of `pixelSize`, transparent around it.
    static QImage render(QSize pixelSize, qreal devicePixelRatio);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    qreal devicePixelRatio() const;
    QSize pixelSize() const;
    void startDrawing();

    // The drawing under way on a worker and the size it is made at.
    QFuture<QImage> m_drawing;
    QSize m_drawingSize;
    QImage m_drawn;
};
