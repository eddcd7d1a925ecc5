/*
 * Copies the selection of the active web view to the clipboard. copyActiveSelection asks the view,
 * then waits as a coroutine until deliverSelection raises the signal with the text.
 */
#include "Features/Markdown/WebViewMarkdownSelectionRegistry.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QCoro/QCoroSignal>

#include <chrono>

WebViewMarkdownSelectionRegistry::WebViewMarkdownSelectionRegistry(QObject *parent)
    : QObject(parent)
{
}

void WebViewMarkdownSelectionRegistry::setActiveView(QQuickItem *view)
{
    m_activeView = view;
}

bool WebViewMarkdownSelectionRegistry::copyText(const QString &selection, const QString &fallback)
{
    // Trimming only decides whether the selection is blank; the copied text keeps its outer
    // whitespace.
    const QString text = !selection.trimmed().isEmpty() ? selection : fallback;
    if (text.trimmed().isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

void WebViewMarkdownSelectionRegistry::deliverSelection(QQuickItem *view, const QString &selection)
{
    emit selectionDelivered(view, selection);
}

QCoro::Task<bool> WebViewMarkdownSelectionRegistry::copyActiveSelection()
{
    // Either object may be destroyed while the coroutine waits, so both are held weakly.
    QPointer<WebViewMarkdownSelectionRegistry> self(this);
    QPointer<QQuickItem> view = m_activeView;
    if (!view || !view->hasActiveFocus())
        co_return false;
    if (!QMetaObject::invokeMethod(view, "readSelection"))
        co_return false;
    using namespace std::chrono_literals;
    while (true) {
        // Answers from other views are skipped, and each skip starts a new one-second wait.
        const auto delivered = co_await qCoro(this, &WebViewMarkdownSelectionRegistry::selectionDelivered, 1s);
        if (!self || !delivered)
            co_return false;
        const auto &[from, selection] = *delivered;
        if (from == view)
            co_return copyText(selection, QString());
    }
}
