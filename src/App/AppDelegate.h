#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppUpdater;
class AuthManager;
class MembershipManager;
class OrvaneService;
class QSystemTrayIcon;
class QTimer;

Q_MOC_INCLUDE("Core/Command/OrvaneService.h")

// The tray icon over the gateway service (refreshed every 5 s) and its popup,
// the first-launch window enlargement, and the quit clean-up. Desktops
// without a tray get no icon.
class AppDelegate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(OrvaneService *orvaneService READ orvaneService NOTIFY orvaneServiceChanged)
    Q_PROPERTY(QString trayToolTip READ trayToolTip NOTIFY trayIconChanged)
    Q_PROPERTY(QString traySymbol READ traySymbol NOTIFY trayIconChanged)

public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    OrvaneService *orvaneService() const;
    void setOrvaneService(OrvaneService *service);
    void setAppUpdater(AppUpdater *updater);
    void setAuthManager(AuthManager *manager);
    void setMembershipManager(MembershipManager *manager);

    QString trayToolTip() const { return m_trayToolTip; }
    QString traySymbol() const { return m_traySymbol; }
    bool hasStatusItem() const { return m_statusItem != nullptr; }

    // The first launch's zoom is queued at once. The tray icon, which asks the
    // desktop's tray over D-Bus and draws its icon, comes once the window
    // showing `view` has drawn its first frame for which `isSettled` holds
    // (none: the first frame); at once without a view.
    void applicationDidFinishLaunching(const QObject *view = nullptr, std::function<bool()> isSettled = {});
    void applicationWillTerminate();
    Q_INVOKABLE void updateMenuBarIcon();
    Q_INVOKABLE void togglePopover();
    Q_INVOKABLE void openMainWindow();

    // Where the tray popup of `popupSize` opens: beside the tray icon on its
    // screen, or beside the pointer when the desktop does not tell where the
    // icon is; no value without a tray icon.
    Q_INVOKABLE QVariant trayPopupPosition(QSize popupSize) const;
    // Centred under the icon, or above it when the screen ends below; kept
    // inside the screen's free area.
    static QPoint popupPosition(QRect iconGeometry, QSize popupSize, QRect availableGeometry);

    // Popup data and actions.
    Q_INVOKABLE QString statusText() const;
    Q_INVOKABLE QString statusDotColor() const;
    Q_INVOKABLE bool isRunning() const;
    Q_INVOKABLE QString uptimeText() const;
    Q_INVOKABLE QString helperVersionText() const;
    Q_INVOKABLE QString serviceVersionText() const;
    Q_INVOKABLE void startService();
    Q_INVOKABLE void stopService();
    Q_INVOKABLE void restartService();
    Q_INVOKABLE void openDashboard();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void quitApp();

Q_SIGNALS:
    void orvaneServiceChanged();
    void trayIconChanged();
    void popoverToggleRequested();
    void zoomMainWindowRequested();

private:
    void setupMenuBar();

    QSystemTrayIcon *m_statusItem = nullptr;
    QTimer *m_iconTimer = nullptr;
    QPointer<OrvaneService> m_orvaneService;
    QPointer<AppUpdater> m_appUpdater;
    QPointer<AuthManager> m_authManager;
    QPointer<MembershipManager> m_membershipManager;
    QString m_trayToolTip;
    QString m_traySymbol;
};
