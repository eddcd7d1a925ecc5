#include "DesignSystem/Components/NextFrame.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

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

void afterFrame(QQuickWindow *window, const QObject *context, std::function<void()> work)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, context,
        [connection, work = std::move(work)] {
            QObject::disconnect(*connection);
            work();
        },
        Qt::QueuedConnection);
}

} // namespace

void then(const QObject *view, const QObject *context, std::function<void()> work)
{
    QQuickWindow *window = windowOf(view);
    if (!window || !window->isExposed()) {
        work();
        return;
    }
    afterFrame(window, context, std::move(work));
}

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
    auto connections = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    const auto runOnce = [once, connections] {
        QObject::disconnect(connections->first);
        QObject::disconnect(connections->second);
        if (const std::function<void()> pending = std::exchange(*once, nullptr))
            pending();
    };
    // Both signals come from the thread that draws, one frame after the other.
    auto frameIsSettled = std::make_shared<std::atomic_bool>(false);
    connections->first = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, context,
        [frameIsSettled, isSettled = std::move(isSettled)] { frameIsSettled->store(isSettled()); },
        Qt::DirectConnection);
    auto *receiver = const_cast<QObject *>(context);
    connections->second = QObject::connect(
        window, &QQuickWindow::frameSwapped, context,
        [frameIsSettled, receiver, runOnce] {
            if (frameIsSettled->load())
                QMetaObject::invokeMethod(receiver, runOnce, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QTimer::singleShot(longestWait, context, runOnce);
}

} // namespace NextFrame
