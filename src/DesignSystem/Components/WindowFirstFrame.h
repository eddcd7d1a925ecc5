#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Whether the window showing an item has drawn its first frame. What a view
// holds before that frame is there at once in it (a start restoring the open
// chat); what changes later may animate. A watched window is marked once, by
// its first frame, and views read the mark through this attached object when
// they need it instead of each watching the window.
class WindowFirstFrame : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to an item: WindowFirstFrame.hasDrawn()")
    QML_ATTACHED(WindowFirstFrame)

public:
    using QObject::QObject;

    static WindowFirstFrame *qmlAttachedProperties(QObject *item);

    // Marks `window` as drawn when its first frame is taken. Called once, as
    // the window is made and before it is shown.
    static void watch(QQuickWindow *window);
    // False only while the window showing the item this is attached to is
    // watched and has not drawn yet: an item in no window, or in one nobody
    // watches, counts as drawn.
    Q_INVOKABLE bool hasDrawn() const;
};
