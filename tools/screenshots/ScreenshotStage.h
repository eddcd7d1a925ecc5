#pragma once

#include "App/Composition/DashboardWindow.h"
#include "App/MainContentRouter.h"
#include "App/OrvaneInstallerApp.h"
#include "Core/Auth/AuthState.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <chrono>
#include <expected>
#include <functional>

#include <QCoro/QCoroTask>

class DashboardViewModel;
class InitialViewModel;

// The moves a screenshot run makes on the real app: signing in and out against
// the stand-in hosted service, the installed-core fixture in the private home
// folder, holding the start-up check or an uninstall at its busy state, and the
// extra surfaces (tray popup, component sheet). Every wait ends with an error
// that says what did not happen.
class ScreenshotStage : public QObject
{
    Q_OBJECT

public:
    using Result = std::expected<void, QString>;

    // What the uninstall of the initial screen does in a screenshot run; the
    // real routine never runs there.
    enum class UninstallOutcome { RemoveCore, KeepCore, Hold };

    ScreenshotStage(OrvaneInstallerApp *app, QQmlEngine *engine, QQuickWindow *window, QString coreFolder,
                    QObject *parent = nullptr);
    ~ScreenshotStage() override;

    QQuickWindow *window() const { return m_window; }
    OrvaneInstallerApp *app() const { return m_app; }
    MainContentRouter *router() const;
    InitialViewModel *initialViewModel() const;
    // Visible windows of the app other than the main one (the tray popup).
    QList<QQuickWindow *> popupWindows() const;

    // Back to the signed-out gate with no core installed, nothing held, no
    // popup or sheet shown and the one-time question about recommended extras
    // answered: the start of every screen.
    QCoro::Task<Result> reset();

    QCoro::Task<Result> waitUntil(std::function<bool()> condition, QString what,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(20));
    QCoro::Task<Result> waitForAuthState(AuthState::Kind kind);
    QCoro::Task<Result> waitForRoute(MainContentRouter::ViewMode mode);

    // The first item of that name in the item tree from `root`, root included.
    // The item tree reaches what Loaders and Repeaters made, unlike QObject children.
    static QQuickItem *itemNamed(QQuickItem *root, const QString &name);
    // Until an item of that name is visible and has a height.
    QCoro::Task<Result> waitForItem(QString name);
    // The item and every item above it are visible and fully opaque: on
    // screen, not fading in or out.
    static bool isShown(const QQuickItem *item);
    // Until the item of that name is shown (see isShown).
    QCoro::Task<Result> waitForPage(QString name);
    // What still moves in the window or its popups: a running animation or
    // transition that ends, a Behavior short of its target, a view in motion,
    // a Loader or image still loading. Empty when all is at rest.
    QString motion() const;
    // Until motion() is empty on two checks in a row, so that an animation
    // started from the event loop's next turn is seen too.
    QCoro::Task<Result> waitForStillness();

    // The gate waiting for the browser: the device sign-in is registered but
    // never approved.
    QCoro::Task<Result> startSignIn();
    // As startSignIn, with no browser to open the sign-in page in.
    QCoro::Task<Result> startSignInWithoutBrowser();
    // A full device sign-in, approved through the service's own login page.
    QCoro::Task<Result> signIn();
    // A full sign-in, then the dashboard on screen as a new user finds it:
    // the chat page of an empty chat with no stored chats, settings, panels,
    // terminal and inspector closed, and the composer empty.
    QCoro::Task<Result> signInToDashboard();
    // The gate's error state: the service answers the next registration with 503.
    QCoro::Task<Result> failSignIn();

    // Signed in, the start-up check done and the initial screen shown without
    // a core; `withCore` then installs the core fixture and probes again.
    QCoro::Task<Result> reachInitialScreen(bool withCore);
    QCoro::Task<Result> uninstallFromInitialScreen(UninstallOutcome outcome);

    // The core fixture: the stand-in core linked in as a global npm package,
    // with a minimal ~/.orvane/orvane.json.
    Result installCore() const;
    // The fixture's gateway is never started, but another core on this
    // machine may listen on its port: the service is told the port is free,
    // and this waits until it reports the gateway stopped. reset() gives it
    // its real probe back.
    QCoro::Task<Result> settleGatewayStopped();
    void removeCore() const;
    // The app's own Node.js runtime in ~/.orvane/node as the wizard leaves it:
    // a stand-in `node` that answers with the bundled version.
    Result installBundledNode() const;

    // While held, the route's probes wait, so the start-up check stays on screen.
    void holdStartupCheck(bool hold);
    bool isStartupCheckHeld() const { return m_holdStartupCheck; }
    UninstallOutcome uninstallOutcome() const { return m_uninstallOutcome; }

    QCoro::Task<Result> openTrayPopup();
    QCoro::Task<Result> showComponentSheet();
    // Chat bubbles of every kind, with media fixture files in the private home;
    // with `chipMenuOpen`, the first file chip's menu open over them.
    QCoro::Task<Result> showChatBubbleSheet(bool chipMenuOpen = false);
    // An item made from `qml` with these initial properties over the routed
    // content, the first time the returned item is shown; reset() removes it.
    std::expected<QQuickItem *, QString> showSheet(const QByteArray &qml, const QVariantMap &properties);

    // Merges the patch into the stand-in hosted service's configuration.
    QCoro::Task<Result> configureHostedService(QJsonObject patch);

Q_SIGNALS:
    void holdsChanged();

private:
    QCoro::Task<Result> postToHostedService(QString path, QByteArray contentType, QByteArray body);
    void installRouteProbes();
    void closeExtraSurfaces();
    void answerRecommendedExtras() const;
    void restoreGatewayService();
    Result placeSheet(const QString &url, const QVariantMap &properties);
    QCoro::Task<Result> signOut();
    QCoro::Task<Result> cleanDashboard();
    static void clearChats(const DashboardWindow &parts);
    void resetWizard();

    QPointer<OrvaneInstallerApp> m_app;
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QString m_coreFolder;
    QPointer<MainContentRouter> m_probedRouter;
    QPointer<QQuickItem> m_sheet;
    bool m_holdStartupCheck = false;
    UninstallOutcome m_uninstallOutcome = UninstallOutcome::RemoveCore;
    // The wizard's real work, put back before every screen.
    InstallationViewModel::Operations m_wizardOperations;
};
