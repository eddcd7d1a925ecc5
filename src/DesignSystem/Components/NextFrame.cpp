#include "DesignSystem/Components/NextFrame.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace NextFrame {

void then(const QObject *view, const QObject *context, std::function<void()> work)
{
    const auto *item = qobject_cast<const QQuickItem *>(view);
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window || !window->isExposed()) {
        work();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, context,
        [connection, work = std::move(work)] {
            QObject::disconnect(*connection);
            work();
        },
        Qt::QueuedConnection);
}

} // namespace NextFrame
