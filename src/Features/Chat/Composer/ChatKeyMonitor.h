#pragma once

#include "Features/Markdown/WebViewMarkdownSelectionRegistry.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class ChatComposerViewModel;
class QKeyEvent;
class QQuickItem;

Q_MOC_INCLUDE("Features/Chat/Composer/ChatComposerViewModel.h")

// The chat screen's key handler: while active it sees every key press of its
// window before the focused item does. Ctrl+C copies a native or a web
// selection wherever the focus is; the composer's keys act only while the
// composer's editor or a read-only multi-line text (an answer) has the focus,
// never in another editor, a single-line field or while an input method composes.
class ChatKeyMonitor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(ChatComposerViewModel *composer READ composer WRITE setComposer NOTIFY composerChanged)
    Q_PROPERTY(WebViewMarkdownSelectionRegistry *selectionRegistry READ selectionRegistry WRITE setSelectionRegistry
                   NOTIFY selectionRegistryChanged)

public:
    explicit ChatKeyMonitor(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    ChatComposerViewModel *composer() const { return m_composer; }
    void setComposer(ChatComposerViewModel *composer);
    WebViewMarkdownSelectionRegistry *selectionRegistry() const { return m_selectionRegistry; }
    void setSelectionRegistry(WebViewMarkdownSelectionRegistry *registry);

    // One key press; true when it is consumed.
    bool handleKeyPress(const QKeyEvent &event);

Q_SIGNALS:
    void windowChanged();
    void activeChanged();
    void composerChanged();
    void selectionRegistryChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    bool copySelection();
    static bool keepsItsOwnKeys(const QQuickItem *focused);

    QPointer<QQuickWindow> m_window;
    // Kept as a plain object: the filter also sees the events of a window
    // being destroyed, which is no longer a QQuickWindow then.
    QPointer<QObject> m_watched;
    bool m_active = false;
    QPointer<ChatComposerViewModel> m_composer;
    QPointer<WebViewMarkdownSelectionRegistry> m_selectionRegistry;
};
