#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class AppServices;
class QQmlEngine;
class AuthManager;
class LeftPageTrimmer;
class StartupCoreCheck;

Q_MOC_INCLUDE("App/AppServices.h")
Q_MOC_INCLUDE("Core/Auth/AuthManager.h")

// What the window shows: the sign-in gate until the user is signed in, then
// the start-up check, the initial screen, the installation wizard or the
// dashboard. One router lives per window content; a rebuilt content starts over.
class MainContentRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(AuthManager *authManager READ authManager WRITE setAuthManager NOTIFY authManagerChanged)
    Q_PROPERTY(ViewMode viewMode READ viewMode NOTIFY viewModeChanged)
    Q_PROPERTY(int startupRouteToken READ startupRouteToken NOTIFY startupRouteTokenChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)
    // Whether start() has run: before it no route is known, not even the check.
    Q_PROPERTY(bool isStarted READ isStarted NOTIFY isStartedChanged)

public:
    enum ViewMode { Checking, Initial, Installation, Dashboard };
    Q_ENUM(ViewMode)

    // What routing needs from the environment; AppServices supplies the real ones.
    struct Probes
    {
        std::function<QCoro::Task<void>()> detectNode;
        // Probes for the core and, when found, brings it current and probes
        // again; resolves to whether the first probe found one.
        std::function<QCoro::Task<bool>()> checkCore;
        // The start's own run of checkCore, maybe begun before the window;
        // the first route of a start waits for it instead.
        StartupCoreCheck *startupCheck = nullptr;
    };

    explicit MainContentRouter(QObject *parent = nullptr);

    AppServices *services() const;
    void setServices(AppServices *services);
    AuthManager *authManager() const;
    void setAuthManager(AuthManager *authManager);
    void setProbes(Probes probes) { m_probes = std::move(probes); }

    ViewMode viewMode() const { return m_viewMode; }
    int startupRouteToken() const { return m_startupRouteToken; }
    bool isSignedIn() const { return m_isSignedIn; }
    bool isStarted() const { return m_started; }

    // The content came on screen: runs the route task once.
    Q_INVOKABLE void start();
    // The same once the running event is done, so a window making this
    // content is made and shown first; still before its first frame.
    Q_INVOKABLE void startAfterCreation();
    // The screen a start settles on is shown: the sign-in gate once the
    // sign-in is read, or a route past the start-up check (the dashboard
    // once its sidebar lists the chats).
    bool showsSettledScreen() const;
    // Whether the window content `view` shows a settled screen, for the
    // router in it; true when it has none.
    static std::function<bool()> settledScreenTest(const QObject *view);
    // The sign-in watcher; the first value only initialises it.
    void setSignedIn(bool signedIn);

    Q_INVOKABLE void login();
    Q_INVOKABLE void retryLogin();
    Q_INVOKABLE void reopenLogin();
    Q_INVOKABLE void startInstallation() { setViewMode(Installation); }
    Q_INVOKABLE void openDashboard() { setViewMode(Dashboard); }
    Q_INVOKABLE void finishInstallation() { setViewMode(Dashboard); }

    // The route task's body; a run whose token is no longer current sets nothing.
    QCoro::Task<void> determineInitialView(int token);

Q_SIGNALS:
    void servicesChanged();
    void authManagerChanged();
    void viewModeChanged();
    void startupRouteTokenChanged();
    void isSignedInChanged();
    void isStartedChanged();

private:
    void setViewMode(ViewMode mode);
    // What a screen needs before it shows, so views call no service chains.
    void prepareRoute(ViewMode mode);
    void runRouteTask();
    void preloadDashboard();
    void awaitDashboardFiles();
    void preloadFirstChatOnceRouteCompiled();
    bool sidebarListsChats() const;
    QCoro::Task<void> preloadFirstChatOnceKnown(QQmlEngine &engine);
    void followAuthState();
    void startTrimmingLeftPages();
    Probes probesFromServices() const;

    QPointer<AppServices> m_services;
    QPointer<AuthManager> m_authManager;
    std::optional<Probes> m_probes;
    ViewMode m_viewMode = Checking;
    int m_startupRouteToken = 0;
    bool m_isSignedIn = false;
    bool m_hasSignedInValue = false;
    bool m_started = false;
    bool m_preloadedDashboard = false;
    bool m_dashboardFilesCompiled = false;
    // Whether the chat the dashboard opens first has messages, once known.
    std::optional<bool> m_firstChatHasMessages;
    QPointer<LeftPageTrimmer> m_leftPageTrimmer;
};
