#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppDelegate;
class AppServices;
class AppUpdater;
class AuthManager;
class LanguageManager;
class MembershipManager;
class ViewStateStore;

Q_MOC_INCLUDE("App/AppDelegate.h")
Q_MOC_INCLUDE("App/AppServices.h")
Q_MOC_INCLUDE("Core/Auth/AuthManager.h")
Q_MOC_INCLUDE("Core/Auth/MembershipManager.h")
Q_MOC_INCLUDE("Core/Update/AppUpdater.h")
Q_MOC_INCLUDE("DesignSystem/State/ViewStateStore.h")

// The application: its long-lived state objects, created once per process,
// and the start-up actions run each time the window content comes on screen.
class OrvaneInstallerApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by main()")
    Q_PROPERTY(AppDelegate *appDelegate READ appDelegate CONSTANT)
    Q_PROPERTY(AppServices *services READ services CONSTANT)
    Q_PROPERTY(AppUpdater *appUpdater READ appUpdater CONSTANT)
    Q_PROPERTY(AuthManager *authManager READ authManager CONSTANT)
    Q_PROPERTY(MembershipManager *membershipManager READ membershipManager CONSTANT)
    // Drafts, scroll positions and selections that outlive a rebuilt view.
    Q_PROPERTY(ViewStateStore *viewState READ viewState CONSTANT)

public:
    explicit OrvaneInstallerApp(QObject *parent = nullptr);
    ~OrvaneInstallerApp() override;

    AppDelegate *appDelegate() const { return m_appDelegate; }
    AppServices *services() const { return m_services; }
    AppUpdater *appUpdater() const { return m_appUpdater; }
    LanguageManager *languageManager() const { return m_languageManager; }
    AuthManager *authManager() const { return m_authManager; }
    MembershipManager *membershipManager() const { return m_membershipManager; }
    ViewStateStore *viewState() const { return m_viewState; }
    bool didStartBundledCoreCheck() const { return m_didStartBundledCoreCheck; }

    // Run each time the root content comes on screen (launch, and after each
    // change of language). Starts its checks without waiting for them: the
    // sign-in read at once, as the first frame shows its outcome; the update
    // and core checks once `content` has drawn the screen the start settles
    // on, as each starts a command or a request that frame does not need.
    Q_INVOKABLE void appearanceAction(QObject *content = nullptr);
    // Starts the sign-in read before the window exists; the first appearance
    // then shows its outcome instead of reading again. Signed in, the route's
    // core check starts as soon as that is known.
    void startSignInRead();

private:
    void startBackgroundChecks();

    AppDelegate *m_appDelegate;
    AppServices *m_services;
    AppUpdater *m_appUpdater;
    LanguageManager *m_languageManager;
    AuthManager *m_authManager;
    MembershipManager *m_membershipManager;
    ViewStateStore *m_viewState;
    bool m_didStartBundledCoreCheck = false;
    bool m_signInReadAhead = false;
};
