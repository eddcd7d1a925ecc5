#include "DesignSystem/Icons/SymbolIcon.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace {
// Symbol names that share a drawing with another symbol.
const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("xmark.circle"), QStringLiteral("xmark.circle.fill")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamationmark.triangle.fill")},
        {QStringLiteral("play"), QStringLiteral("play.fill")},
        {QStringLiteral("stop"), QStringLiteral("stop.fill")},
        {QStringLiteral("sun.max.fill"), QStringLiteral("sun.max")},
        {QStringLiteral("moon.fill"), QStringLiteral("moon")},
    };
    return map;
}
}

SymbolIcon::SymbolIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(16, 16);
}

void SymbolIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    update();
    emit nameChanged();
}

void SymbolIcon::setFallbackName(const QString &name)
{
    if (m_fallbackName == name)
        return;
    m_fallbackName = name;
    update();
    emit fallbackNameChanged();
}

void SymbolIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

QString SymbolIcon::resourcePath(const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QString file = aliases().value(name, name);
    const QString path = QStringLiteral(":/Symbols/%1.svg").arg(file);
    return QFile::exists(path) ? path : QString();
}

void SymbolIcon::paint(QPainter *painter)
{
    const QString known = resourcePath(m_name);
    const QString path = known.isEmpty() ? resourcePath(m_fallbackName) : known;
    if (path.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const qreal scale = window() ? window()->devicePixelRatio() : 1.0;
    QImage image((QSizeF(width(), height()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(path);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&imagePainter, QRectF(0, 0, width(), height()));
        // Keep the drawing's shape, take our colour.
        imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        imagePainter.fillRect(QRectF(0, 0, width(), height()), m_color);
    }
    painter->drawImage(QPointF(0, 0), image);
}
