#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <QCoro/QCoroTask>

// Remembers the Markdown web view clicked last, so the app's Copy command
// can copy its selection. Every copy reports whether it really copied.
class WebViewMarkdownSelectionRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MarkdownWebContext")

public:
    explicit WebViewMarkdownSelectionRegistry(QObject *parent = nullptr);

    // A view is forgotten when it is destroyed.
    Q_INVOKABLE void setActiveView(QQuickItem *view);
    QQuickItem *activeView() const { return m_activeView; }

    // Puts the selection (or else the fallback) on the clipboard; false, and
    // the clipboard untouched, when both are blank.
    Q_INVOKABLE bool copyText(const QString &selection, const QString &fallback);

    // Asks the active view (when it has focus) for its selection through its
    // readSelection() method, which answers with deliverSelection().
    QCoro::Task<bool> copyActiveSelection();
    Q_INVOKABLE void deliverSelection(QQuickItem *view, const QString &selection);

Q_SIGNALS:
    void selectionDelivered(QQuickItem *view, const QString &selection);

private:
    QPointer<QQuickItem> m_activeView;
};
