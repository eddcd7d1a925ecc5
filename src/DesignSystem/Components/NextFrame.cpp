#include "DesignSystem/Components/NextFrame.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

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
    QQuickWindow *window = windowOf(view);
    if (!window || !(window->isExposed() || window->isVisible())) {
        work();
        return;
    }
    // A window put on a workspace out of sight draws nothing until it is
    // looked at; the work then starts after the wait all the same.
    auto once = std::make_shared<std::function<void()>>(std::move(work));
    const auto runOnce = [once] {
        if (const std::function<void()> pending = std::exchange(*once, nullptr))
            pending();
    };
    afterFrame(window, context, runOnce);
    QTimer::singleShot(longestWait, context, runOnce);
}

} // namespace NextFrame
