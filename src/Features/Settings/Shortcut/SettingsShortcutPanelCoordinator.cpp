/*
 * Shows, places and dismisses a panel beside an anchor item within the same window. A request sets
 * the presented flag and schedules present, which positions the panel, marks it shown and starts
 * watching for reasons to close. Presented is what was asked for and shown is what happened; they
 * differ while a request is pending or the row is not placed. Hiding goes through
 * closeImmediately, which also cancels pending requests.
 */
#include "Features/Settings/Shortcut/SettingsShortcutPanelCoordinator.h"

#include "Features/Settings/Shortcut/SettingsShortcutPanelGeometry.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

namespace Geometry = SettingsShortcutPanelGeometry;

SettingsShortcutPanelCoordinator::SettingsShortcutPanelCoordinator(QObject *parent)
    : QObject(parent)
    , m_panelRect(0, 0, Geometry::panelWidth, Geometry::maximumHeight)
{
}

SettingsShortcutPanelCoordinator::~SettingsShortcutPanelCoordinator()
{
    // Only the monitors are removed; unlike closeImmediately, this emits no signals during
    // destruction.
    removeEventMonitors();
}

void SettingsShortcutPanelCoordinator::setAnchor(QQuickItem *anchor)
{
    if (m_anchor == anchor)
        return;
    if (m_anchor)
        disconnect(m_anchor, nullptr, this, nullptr);
    m_anchor = anchor;
    if (anchor) {
        // The row leaving its window is the row leaving the view tree.
        connect(anchor, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
            if (!window)
                closeImmediately(true);
        });
        // The weak pointer already reads null when this signal arrives, so the cleanup skips the
        // row's own connections, which end with it.
        connect(anchor, &QObject::destroyed, this, [this] { closeImmediately(true); });
    }
    emit anchorChanged();
}

void SettingsShortcutPanelCoordinator::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    emit isPresentedChanged();
    // The flag is already updated and announced, so closing passes false to leave it alone.
    if (presented)
        schedulePresent();
    else
        closeImmediately(false);
}

void SettingsShortcutPanelCoordinator::updateContentSize(qreal width, qreal height)
{
    const QSizeF measured(width, height);
    if (!Geometry::acceptsContentSize(m_lastContentSize, measured))
        return;
    // The size is remembered while the panel is hidden too, and the next present uses it.
    m_lastContentSize = measured;
    if (m_isShown)
        reanchor();
}

void SettingsShortcutPanelCoordinator::schedulePresent()
{
    // Presenting waits for the event loop, and the number makes outdated requests harmless. Show,
    // hide, show counts 1, 2, 3: the first timer holds 1 and does nothing, the second holds 3 and
    // presents.
    const quint64 generation = ++m_presentGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_presentGeneration)
            present();
    });
}

void SettingsShortcutPanelCoordinator::present()
{
    // Without a placed row nothing shows and the flag stays: the next request tries again.
    if (!m_isPresented || !m_anchor || !m_anchor->window() || m_anchor->width() <= 0 || m_anchor->height() <= 0)
        return;
    // Positioned before it is marked shown, so it does not appear at its previous place.
    reanchor();
    setShown(true);
    installEventMonitors();
}

void SettingsShortcutPanelCoordinator::reanchor()
{
    setPanelRect(Geometry::panelFrame(anchorRect(), panelHeight(), constraint().value_or(QRectF())));
}

void SettingsShortcutPanelCoordinator::closeImmediately(bool updateBinding)
{
    // Advancing the counter cancels a present that is scheduled but has not run.
    ++m_presentGeneration;
    removeEventMonitors();
    setShown(false);
    // True is for closings that start here, where the flag must follow; it is signalled only if it
    // was still set.
    if (updateBinding && m_isPresented) {
        m_isPresented = false;
        emit isPresentedChanged();
    }
}

void SettingsShortcutPanelCoordinator::installEventMonitors()
{
    // Clearing first keeps a repeated present from doubling the connections.
    removeEventMonitors();
    qApp->installEventFilter(this);
    // The panel lives in the window: it follows the row when a resize moves it.
    if (m_anchor) {
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged})
            connect(m_anchor, signal, this, &SettingsShortcutPanelCoordinator::reanchor);
    }
    // Leaving the active application state closes the panel, since presses in other applications
    // do not reach the filter.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            closeImmediately(true);
    });
    m_monitoring = true;
}

void SettingsShortcutPanelCoordinator::removeEventMonitors()
{
    if (!m_monitoring)
        return;
    qApp->removeEventFilter(this);
    // The row may be gone by now, while the application-wide monitors still have to be removed.
    if (m_anchor) {
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged})
            disconnect(m_anchor, signal, this, &SettingsShortcutPanelCoordinator::reanchor);
    }
    disconnect(qGuiApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    m_monitoring = false;
}

bool SettingsShortcutPanelCoordinator::eventFilter(QObject *watched, QEvent *event)
{
    // Each press reaches the window first, then its items: look at it once, at the window.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType() || !m_isShown)
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton && press->button() != Qt::RightButton)
        return false;
    QQuickWindow *window = m_anchor ? m_anchor->window() : nullptr;
    // Positions are compared only for the row's own window, as scene coordinates of another window
    // mean something else. A press in any other window of the application closes the panel.
    if (watched == window) {
        const QPointF at = press->scenePosition();
        // Presses inside the panel keep it open, and those on the row are left to the row's own
        // handling.
        if (m_panelRect.contains(at) || anchorRect().contains(at))
            return false;
    }
    closeImmediately(true);
    // The press is never consumed, so the one that closes the panel still reaches what lies under
    // it.
    return false;
}

void SettingsShortcutPanelCoordinator::setShown(bool shown)
{
    if (m_isShown == shown)
        return;
    m_isShown = shown;
    emit isShownChanged();
}

void SettingsShortcutPanelCoordinator::setPanelRect(const QRectF &rect)
{
    if (m_panelRect == rect)
        return;
    m_panelRect = rect;
    emit panelRectChanged();
}

QRectF SettingsShortcutPanelCoordinator::anchorRect() const
{
    if (!m_anchor || !m_anchor->window())
        return {};
    // Mapped to the scene, the coordinates that the press position uses as well.
    return m_anchor->mapRectToScene(QRectF(0, 0, m_anchor->width(), m_anchor->height()));
}

std::optional<QRectF> SettingsShortcutPanelCoordinator::constraint() const
{
    QQuickWindow *window = m_anchor ? m_anchor->window() : nullptr;
    if (!window)
        return std::nullopt;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRectF available = screen ? QRectF(screen->availableGeometry()) : QRectF();
    const QRectF onScreen = Geometry::constraintRect(QRectF(window->geometry()), available);
    // Moves the screen-based limit into window coordinates, which the panel uses. With the window
    // at (100, 50), a limit starting at (100, 50) then starts at (0, 0).
    return onScreen.translated(-QPointF(window->position()));
}

qreal SettingsShortcutPanelCoordinator::panelHeight() const
{
    return Geometry::constrainedPanelHeight(m_lastContentSize.height(), constraint());
}
