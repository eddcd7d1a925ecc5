#include "Features/Chat/Composer/ChatKeyMonitor.h"

#include "Features/Chat/Composer/ChatComposerViewModel.h"
#include "Features/Chat/AnswerRendering/NativeSelectableTextSelectionRegistry.h"

#include <QKeyEvent>
#include <QQuickItem>

#include <array>

ChatKeyMonitor::ChatKeyMonitor(QObject *parent)
    : QObject(parent)
{
}

void ChatKeyMonitor::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    watchWindow();
    Q_EMIT windowChanged();
}

void ChatKeyMonitor::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    watchWindow();
    Q_EMIT activeChanged();
}

void ChatKeyMonitor::setComposer(ChatComposerViewModel *composer)
{
    if (m_composer == composer)
        return;
    m_composer = composer;
    Q_EMIT composerChanged();
}

void ChatKeyMonitor::setSelectionRegistry(WebViewMarkdownSelectionRegistry *registry)
{
    if (m_selectionRegistry == registry)
        return;
    m_selectionRegistry = registry;
    Q_EMIT selectionRegistryChanged();
}

// Installed only while the chat screen is shown, on its own window.
void ChatKeyMonitor::watchWindow()
{
    QObject *wanted = m_active ? m_window.data() : nullptr;
    if (m_watched == wanted)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = wanted;
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool ChatKeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::KeyPress && handleKeyPress(*static_cast<QKeyEvent *>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

bool ChatKeyMonitor::handleKeyPress(const QKeyEvent &event)
{
    // Copy comes before the focus tests: it applies wherever the focus is.
    if (event.key() == Qt::Key_C && event.modifiers().testFlag(Qt::ControlModifier) && copySelection())
        return true;
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (!focused || !focused->inherits("QQuickTextEdit") || keepsItsOwnKeys(focused) || !m_composer)
        return false;
    return m_composer->handleKey(event.key(), int(event.modifiers()));
}

// The native selection first; then the answer's web view that has the focus,
// which is asked for its selection and copies it when it arrives.
bool ChatKeyMonitor::copySelection()
{
    if (NativeSelectableTextSelectionRegistry::copySelectedTextFromFirstResponder())
        return true;
    QQuickItem *view = m_selectionRegistry ? m_selectionRegistry->activeView() : nullptr;
    if (!view || !view->hasActiveFocus())
        return false;
    m_selectionRegistry->copyActiveSelection();
    return true;
}

// An editor other than the composer's (the persona files beside the chat,
// say) keeps Return for its line breaks, as the named ones do.
bool ChatKeyMonitor::keepsItsOwnKeys(const QQuickItem *focused)
{
    static constexpr std::array ownKeys{"codeEditorTextView", "commitTextField", "inlineMessageEditorTextView"};
    const QString name = focused->objectName();
    const bool named = std::any_of(ownKeys.begin(), ownKeys.end(),
                                   [&](const char *identifier) { return name == QLatin1String(identifier); });
    const bool otherEditor = !focused->property("readOnly").toBool() && name != QLatin1String("composerEditor");
    return named || otherEditor || !focused->property("preeditText").toString().isEmpty();
}
