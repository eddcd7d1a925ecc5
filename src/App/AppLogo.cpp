#include "App/AppLogo.h"

#include <QPainter>
#include <QSvgRenderer>

AppLogo::AppLogo(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AppLogo::paint(QPainter *painter)
{
    QSvgRenderer renderer(QString::fromLatin1(resourcePath));
    if (!renderer.isValid() || width() <= 0 || height() <= 0)
        return;
    QSizeF fitted = renderer.viewBoxF().size();
    fitted.scale(width(), height(), Qt::KeepAspectRatio);
    renderer.render(painter, QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
}
