/*
 * Keeps a system tray icon in step with the service's status and gives the tray popup its texts,
 * position and actions. The objects it works on are handed in through setters, and a missing
 * service is an ordinary state that each method handles. The tray starts only once
 * applicationDidFinishLaunching has seen the view settle; from then on a timer polls the status
 * and a signal tells listeners when the icon or tooltip changes. The popup and the first-launch
 * zoom are only asked for by signal, while the main window is raised here directly.
 */
#include "App/AppDelegate.h"

#include "App/AppLogo.h"
#include "App/ServiceStatusPresentation.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Update/AppUpdater.h"
#include "DesignSystem/Components/NextFrame.h"
#include "DesignSystem/Icons/SymbolIcon.h"
#include "Features/Status/Models/ServiceStatusText.h"
#include "Localization/I18n.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {
// No service becomes nullopt, so callers can pass the result on to the presentation and text
// helpers without a null check of their own.
std::optional<ServiceStatus> statusOf(const OrvaneService *service)
{
    return service ? std::optional(service->status()) : std::nullopt;
}

QString versionOrUnknown(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("?") : value;
}
}

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    // Fills the cached tooltip and symbol before there is a tray icon, so listeners can read a
    // state from the start.
    updateMenuBarIcon();
}

AppDelegate::~AppDelegate() = default;

OrvaneService *AppDelegate::orvaneService() const { return m_orvaneService; }

void AppDelegate::setAppUpdater(AppUpdater *updater) { m_appUpdater = updater; }

void AppDelegate::setAuthManager(AuthManager *manager) { m_authManager = manager; }

void AppDelegate::setMembershipManager(MembershipManager *manager) { m_membershipManager = manager; }

void AppDelegate::setOrvaneService(OrvaneService *service)
{
    // Setting the same service again notifies nobody. The icon is not redrawn here; the next poll
    // picks up the new service.
    if (m_orvaneService == service)
        return;
    m_orvaneService = service;
    emit orvaneServiceChanged();
}

void AppDelegate::applicationDidFinishLaunching(const QObject *view, std::function<bool()> isSettled)
{
    // Calling an empty std::function throws, so a missing condition counts as already settled.
    if (!isSettled)
        isSettled = [] { return true; };
    NextFrame::afterSettled(view, this, std::move(isSettled), [this] {
        // After the first frame: the icon engine and the drawing of every
        // size the window system asks for would delay it.
        QGuiApplication::setWindowIcon(QIcon(QString::fromLatin1(AppLogo::resourcePath)));
        setupMenuBar();
    });
    QSettings settings;
    // Later launches end here; the tray setup is already scheduled above and still runs.
    if (settings.value(QStringLiteral("hasLaunchedBefore")).toBool())
        return;
    settings.setValue(QStringLiteral("hasLaunchedBefore"), true);
    // Queued, so the signal goes out from the event loop after this call has returned, not in the
    // middle of startup.
    QMetaObject::invokeMethod(this, &AppDelegate::zoomMainWindowRequested, Qt::QueuedConnection);
}

// Meant to run once: a second call would add another icon and another timer.
void AppDelegate::setupMenuBar()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_statusItem = new QSystemTrayIcon(this);
        m_statusItem->setIcon(QIcon(SymbolIcon::resourcePath(QStringLiteral("terminal"))));
        connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                togglePopover();
        });
        m_statusItem->show();
    }
    // Runs even without a system tray, so trayIconChanged still follows the status.
    m_iconTimer = new QTimer(this);
    m_iconTimer->setInterval(5000);
    connect(m_iconTimer, &QTimer::timeout, this, &AppDelegate::updateMenuBarIcon);
    m_iconTimer->start();
    // The timer first fires after five seconds; this call replaces the initial terminal symbol at
    // once.
    updateMenuBarIcon();
}

void AppDelegate::updateMenuBarIcon()
{
    const ServiceStatusPresentation presentation = ServiceStatusPresentation::forStatus(statusOf(m_orvaneService));
    const QString toolTip = QStringLiteral("Orvane - ") + presentation.word;
    if (m_statusItem) {
        // Set before the comparison below: the constructor has already cached a state, so a new
        // icon whose status matches it would otherwise keep the initial symbol and no tooltip.
        m_statusItem->setIcon(QIcon(SymbolIcon::resourcePath(presentation.symbolName)));
        m_statusItem->setToolTip(toolTip);
    }
    // Polls that find nothing new end here, so listeners hear of changes only.
    if (toolTip == m_trayToolTip && presentation.symbolName == m_traySymbol)
        return;
    m_trayToolTip = toolTip;
    m_traySymbol = presentation.symbolName;
    emit trayIconChanged();
}

void AppDelegate::togglePopover()
{
    if (!m_statusItem)
        return;
    emit popoverToggleRequested();
}

void AppDelegate::openMainWindow()
{
    // The window is found by its title: the first match is restored and raised, and with no match
    // nothing happens.
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->title().contains(QLatin1String("Orvane")) || window->title().contains(QLatin1String("Zorvath"))) {
            // Restoring keeps a maximized window maximized; show() would make
            // it normal on desktops whose default window state is normal.
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->setVisible(true);
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

QVariant AppDelegate::trayPopupPosition(QSize popupSize) const
{
    if (!m_statusItem)
        return {};
    // A StatusNotifierItem host does not tell where the icon is; the pointer
    // that just clicked it is there.
    const QRect geometry = m_statusItem->geometry();
    const QRect icon = geometry.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : geometry;
    QScreen *screen = QGuiApplication::screenAt(icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return popupPosition(icon, popupSize, screen->availableGeometry());
}

// Centres the popup under the icon and keeps it in the available area. With a 24x24 icon at (1800,
// 0), a 300x400 popup and an area of 1920x1056 at (0, 24), x would be 1812 - 150 = 1662 but is
// held to 1620, and y is 24. With an icon at y 1048 and an area ending at 1040 it does not fit
// below, so y is 1040 - 400 = 640.
QPoint AppDelegate::popupPosition(QRect iconGeometry, QSize popupSize, QRect availableGeometry)
{
    const int width = popupSize.width();
    const int height = popupSize.height();
    const int lowestX = availableGeometry.x() + availableGeometry.width() - width;
    const int centre = iconGeometry.x() + iconGeometry.width() / 2;
    // The left edge is applied last, so a popup wider than the area starts there and runs over on
    // the right.
    const int x = std::max(std::min(centre - width / 2, lowestX), availableGeometry.x());
    // Added up by hand because QRect::bottom() is one less than y plus height.
    const int below = iconGeometry.y() + iconGeometry.height();
    const int availableBottom = availableGeometry.y() + availableGeometry.height();
    const bool fitsBelow = below + height <= availableBottom;
    // Off a panel the window manager keeps free, never over it.
    const int y = fitsBelow ? std::max(below, availableGeometry.y())
                            : std::max(std::min(iconGeometry.y(), availableBottom) - height, availableGeometry.y());
    return {x, y};
}

void AppDelegate::applicationWillTerminate()
{
    delete m_statusItem;
    // Cleared because the poll timer may still fire; its ticks and togglePopover then skip the
    // icon.
    m_statusItem = nullptr;
    if (m_orvaneService)
        m_orvaneService->stopMonitoring();
}

QString AppDelegate::statusText() const
{
    return ServiceStatusText::localizedServiceStatus(statusOf(m_orvaneService));
}

QString AppDelegate::statusDotColor() const
{
    return ServiceStatusPresentation::forStatus(statusOf(m_orvaneService)).dotColor.name();
}

bool AppDelegate::isRunning() const
{
    return m_orvaneService && m_orvaneService->status() == ServiceStatus::Running;
}

QString AppDelegate::uptimeText() const
{
    return m_orvaneService ? ServiceStatusText::formatUptime(m_orvaneService->uptime()) : QString();
}

QString AppDelegate::helperVersionText() const
{
    // An unset buildNumber property converts to an empty string and so shows as "?".
    return I18n::format(QStringLiteral("menu.status.helperVersion"), std::nullopt,
                        {versionOrUnknown(QCoreApplication::applicationVersion()),
                         versionOrUnknown(qApp->property("buildNumber").toString())});
}

QString AppDelegate::serviceVersionText() const
{
    // Unlike the helper's version, an unknown service version gives an empty string, not "?".
    if (!m_orvaneService || m_orvaneService->version().isEmpty())
        return QString();
    return I18n::format(QStringLiteral("menu.status.serviceVersion"), std::nullopt, {m_orvaneService->version()});
}

void AppDelegate::startService()
{
    if (m_orvaneService)
        m_orvaneService->start();
}

void AppDelegate::stopService()
{
    if (m_orvaneService)
        m_orvaneService->stop();
}

void AppDelegate::restartService()
{
    if (m_orvaneService)
        m_orvaneService->restart();
}

void AppDelegate::openDashboard()
{
    if (m_orvaneService)
        m_orvaneService->openDashboard(std::nullopt);
}

void AppDelegate::checkForUpdates()
{
    if (m_appUpdater)
        m_appUpdater->checkForUpdates();
}

void AppDelegate::quitApp()
{
    QCoreApplication::quit();
}
