/*
 * Examines a rendered window in two ways: the pixels of a grabbed image, and the item tree behind
 * it. The tree walk collects each visible text together with its font, and such a pair can then be
 * tested for characters the font cannot draw. The functions keep no state between calls.
 */
#include "ScreenshotInspection.h"

#include <QFontMetrics>
#include <QImage>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The type has to match as well as the name, since an item may have a text property that is not a
// string.
bool hasProperty(const QObject *object, const char *name, QMetaType::Type type)
{
    const int index = object->metaObject()->indexOfProperty(name);
    return index >= 0 && object->metaObject()->property(index).metaType().id() == type;
}

// An item's opacity does not include that of its ancestors; collectTexts accounts for those by not
// descending into a transparent item.
bool isOnScreen(const QQuickItem *item, const QRectF &windowRect)
{
    return item->isVisible() && item->opacity() > 0
           && item->mapRectToScene(item->boundingRect()).intersects(windowRect);
}

// Walks depth first and drops the whole subtree of a hidden or transparent item. An item outside
// the window is still descended into, because its children may lie beyond its bounds and be on
// screen.
void collectTexts(const QQuickItem *item, const QRectF &windowRect, QList<ScreenshotInspection::DrawnText> &texts)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    // A control's own text is drawn by its content item, which is visited below.
    const bool drawsText = !item->inherits("QQuickControl") && hasProperty(item, "text", QMetaType::QString)
                           && hasProperty(item, "font", QMetaType::QFont);
    if (drawsText && isOnScreen(item, windowRect)) {
        const QString text = item->property("text").toString();
        if (!text.trimmed().isEmpty())
            texts.append({text, item->property("font").value<QFont>()});
    }
    for (const QQuickItem *child : ScreenshotInspection::ownChildItems(item))
        collectTexts(child, windowRect, texts);
}

// Spaces, control and format characters, such as a line feed or a zero-width joiner, draw nothing
// and must not be reported as missing.
bool needsNoGlyph(char32_t character)
{
    const QChar::Category category = QChar::category(character);
    return QChar::isSpace(character) || category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

// A null image counts as blank. Otherwise one pixel that differs from the top left one settles the
// answer.
bool ScreenshotInspection::isSingleColour(const QImage &image)
{
    if (image.isNull())
        return true;
    // This format stores a pixel as one 32-bit QRgb, which the cast of the scan lines below relies
    // on.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

QList<ScreenshotInspection::DrawnText> ScreenshotInspection::drawnTexts(const QQuickWindow *window)
{
    QList<DrawnText> texts;
    collectTexts(window->contentItem(), QRectF(QPointF(0, 0), window->size()), texts);
    return texts;
}

// Works on whole code points, so an emoji stored as a surrogate pair is tested once and not as two
// halves. A character missing several times is listed once, at its first place.
QString ScreenshotInspection::missingGlyphs(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    QString missing;
    for (const char32_t character : text.toUcs4()) {
        if (needsNoGlyph(character) || metrics.inFontUcs4(character))
            continue;
        const QString shown = QString::fromUcs4(&character, 1);
        if (!missing.contains(shown))
            missing.append(shown);
    }
    return missing;
}

// The class is matched by its name, so no web engine header is needed here.
QList<QQuickItem *> ScreenshotInspection::ownChildItems(const QQuickItem *item)
{
    return item->inherits("QQuickWebEngineView") ? QList<QQuickItem *>() : item->childItems();
}
