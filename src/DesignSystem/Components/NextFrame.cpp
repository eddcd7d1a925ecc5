#include "DesignSystem/Components/NextFrame.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <utility>

namespace NextFrame {

namespace {

QQuickWindow *windowOf(const QObject *view)
{
    const auto *item = qobject_cast<const QQuickItem *>(view);
    return item ? item->window() : nullptr;
}

} // namespace

void afterShown(const QObject *view, const QObject *context, std::function<void()> work,
                std::chrono::milliseconds longestWait)
{
    afterSettled(view, context, [] { return true; }, std::move(work), longestWait);
}

void afterSettled(const QObject *view, const QObject *context, std::function<bool()> isSettled,
                  std::function<void()> work, std::chrono::milliseconds longestWait)
{
    QQuickWindow *window = windowOf(view);
    if (!window || !(window->isExposed() || window->isVisible())) {
        work();
        return;
    }
    // A window put on a workspace out of sight draws nothing until it is
    // looked at; the work then starts after the wait all the same.
    auto once = std::make_shared<std::function<void()>>(std::move(work));
    auto connections = std::make_shared<std::array<QMetaObject::Connection, 3>>();
    const auto runOnce = [once, connections] {
        for (const QMetaObject::Connection &connection : *connections)
            QObject::disconnect(connection);
        if (const std::function<void()> pending = std::exchange(*once, nullptr))
            pending();
    };
    // The scene is taken and the frame swapped on the thread that draws; a
    // swapped settled frame is remembered there and acted on here.
    auto frameIsSettled = std::make_shared<std::atomic_bool>(false);
    auto settledFrameSwapped = std::make_shared<std::atomic_bool>(false);
    (*connections)[0] = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, context,
        [frameIsSettled, isSettled = std::move(isSettled)] { frameIsSettled->store(isSettled()); },
        Qt::DirectConnection);
    (*connections)[1] = QObject::connect(
        window, &QQuickWindow::frameSwapped, context,
        [frameIsSettled, settledFrameSwapped] {
            if (frameIsSettled->load())
                settledFrameSwapped->store(true);
        },
        Qt::DirectConnection);
    (*connections)[2] = QObject::connect(
        window, &QQuickWindow::frameSwapped, context,
        [settledFrameSwapped, runOnce] {
            if (settledFrameSwapped->load())
                runOnce();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(longestWait, context, runOnce);
}

} // namespace NextFrame
