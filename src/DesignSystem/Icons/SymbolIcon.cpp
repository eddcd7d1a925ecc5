/*
 * Draws a named symbol by resolving the name to an SVG resource and asking the shared image cache
 * for it in the item's size, scale and colour. Each setter stores a changed value, schedules a
 * repaint and then emits its signal. Painting and isKnown both resolve names through resourcePath,
 * which remembers its answers across all items.
 */
#include "DesignSystem/Icons/SymbolIcon.h"

#include "DesignSystem/Icons/SymbolImageCache.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QRegularExpression>

namespace {
// Symbol names that share a drawing with another symbol.
const QHash<QString, QString> &aliases()
{
    // Followed for one step only, so each value has to name a drawing itself and not another
    // alias.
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

bool SymbolIcon::isSymbolName(const QString &name)
{
    // Slashes and empty words do not match, so a name cannot climb out of the symbol folder:
    // "sun.max" passes, "../x" and "a..b" fail. The length is tested first, which keeps long input
    // away from the expression.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*$"));
    return name.size() <= 128 && plain.match(name).hasMatch();
}

QString SymbolIcon::resourcePath(const QString &name)
{
    if (!isSymbolName(name))
        return QString();
    // Every paint asks; a resource lookup costs far more than a hash. The
    // render thread asks too, hence the lock.
    static QMutex mutex;
    static QHash<QString, QString> known;
    const QMutexLocker locker(&mutex);
    if (const auto found = known.constFind(name); found != known.cend())
        return *found;
    const QString path = QStringLiteral(":/Symbols/%1.svg").arg(aliases().value(name, name));
    // A name without a file is remembered as an empty path, so it too costs one lookup. Names
    // rejected above never enter the table.
    return *known.insert(name, QFile::exists(path) ? path : QString());
}

void SymbolIcon::paint(QPainter *painter)
{
    const QString known = resourcePath(m_name);
    const QString path = known.isEmpty() ? resourcePath(m_fallbackName) : known;
    if (path.isEmpty() || width() <= 0 || height() <= 0)
        return;
    // An item outside a window is drawn at scale 1. At ratio 2, a 16 by 16 item asks for 32 by 32
    // pixels, and the ratio set on the image makes it cover 16 by 16 units again.
    const qreal scale = window() ? window()->devicePixelRatio() : 1.0;
    const QSize pixelSize = (QSizeF(width(), height()) * scale).toSize();
    painter->drawImage(QPointF(0, 0), SymbolImageCache::shared().image(path, pixelSize, scale, m_color));
}
