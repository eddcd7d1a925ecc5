#include "DesignSystem/Components/WindowFirstFrame.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

// A dynamic property of the window: absent while unwatched, false until its
// first frame, then true.
constexpr const char *drawnMark = "zorvathFirstFrameDrawn";

} // namespace

void WindowFirstFrame::watch(QQuickWindow *window)
{
    window->setProperty(drawnMark, false);
    // Emitted on this thread once the frame's items are polished, just before
    // its scene is taken: a change made after it shows in a later frame.
    connect(
        window, &QQuickWindow::afterAnimating, window, [window] { window->setProperty(drawnMark, true); },
        Qt::SingleShotConnection);
}

WindowFirstFrame *WindowFirstFrame::qmlAttachedProperties(QObject *item)
{
    return new WindowFirstFrame(item);
}

bool WindowFirstFrame::hasDrawn() const
{
    const auto *item = qobject_cast<const QQuickItem *>(parent());
    const QQuickWindow *window = item ? item->window() : nullptr;
    const QVariant drawn = window ? window->property(drawnMark) : QVariant();
    return !drawn.isValid() || drawn.toBool();
}
