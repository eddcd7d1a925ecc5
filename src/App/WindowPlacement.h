#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <optional>

class QQuickWindow;

// The main window's size, position and maximised state, kept in the user
// defaults across starts and put back on the screen it was on; a place on no
// screen that exists now is moved onto one. With nothing kept (the first
// start) the window keeps its own size and the first-launch zoom applies.
// A screen smaller than the window's minimum size lowers that minimum.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    struct Placement
    {
        // The window's size and position when neither maximised nor full screen.
        QRect geometry;
        QString screenName;
        bool maximized = false;
    };
    struct ScreenArea
    {
        QString name;
        QRect available;
    };

    // The kept placement; none when nothing usable is kept.
    static std::optional<Placement> load();
    // `placement` moved onto one of `screens` (the first is the primary):
    // the screen it was on if it still overlaps that, else the one it
    // overlaps most, else the one it was on, else the primary; shrunk to fit
    // and moved wholly inside.
    static QRect placed(const Placement &placement, const QList<ScreenArea> &screens);
    // The window's x, y, width, height and visibility for the kept
    // placement on today's screens; empty when nothing is kept.
    static QVariantMap initialWindowProperties();

    // Follows `window`'s placement and keeps it when the app quits.
    explicit WindowPlacement(QQuickWindow *window);

    // Writes the placement followed so far to the user defaults.
    void save() const;

private:
    void follow();
    void fitMinimumSize();

    QPointer<QQuickWindow> m_window;
    Placement m_placement;
    QRect m_previousGeometry;
    // The minimum size the window's file asks for, kept on screens that hold it.
    QSize m_declaredMinimum;
};
