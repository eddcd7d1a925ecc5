#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QImage;
class QQuickItem;
class QQuickWindow;

// What a screenshot run checks in a rendered screen: a blank grab, and texts
// whose characters no installed font can draw (they would show as boxes).
class ScreenshotInspection
{
public:
    struct DrawnText
    {
        QString text;
        QFont font;
    };

    static bool isSingleColour(const QImage &image);
    // Visible, non-empty texts of the window's items, with the font each is drawn in.
    static QList<DrawnText> drawnTexts(const QQuickWindow *window);
    // The characters of `text` that neither `font` nor its fallbacks can draw.
    static QString missingGlyphs(const QString &text, const QFont &font);
    // The items under `item` a walk of the window may read: none inside a
    // web view, whose items are the web engine's own, of types its library
    // hides (a call on one is undefined behaviour to the sanitizer).
    static QList<QQuickItem *> ownChildItems(const QQuickItem *item);
};
