/*
 * Drives a real AuthManager from a seeded secrets file and watches it through QML bindings. The
 * view is created while the state is still Checking, then checkOnLaunch() runs and the same
 * bindings must show the signed-in case and the nickname. Nothing spins the event loop in between,
 * so the change has to arrive before that call returns.
 */
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/FileSecretStore.h"
#include "TestHome.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZorvathCoreAuthPlugin)

using namespace Qt::StringLiterals;

// The sign-in gate reads the state's case and payload from QML.
class tst_AuthStateQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gateCanReadTheState()
    {
        TestHome home;
        home.writeFile(u"secrets.json"_s, R"({"com.quorvex.auth":{"access_token":"at_1","user_nickname":"Ann"}})");
        AuthManager manager;
        manager.setSecretStore(std::make_shared<FileSecretStore>(u"com.quorvex.auth"_s, home.filePath(u"secrets.json"_s)));

        // Declared after the manager, the engine and the view are destroyed before it, so the
        // bindings don't outlive the object they read.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(u"authManager"_s, &manager);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Zorvath.Core.Auth
            QtObject {
                property bool checking: authManager.state.kind === AuthState.Checking
                property bool loggedIn: authManager.state.kind === AuthState.LoggedIn && authManager.isLoggedIn
                property string nickname: authManager.state.nickname
            })", QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QVERIFY(view->property("checking").toBool());

        manager.checkOnLaunch();
        QVERIFY(view->property("loggedIn").toBool());
        QCOMPARE(view->property("nickname").toString(), u"Ann"_s);
    }
};

QTEST_GUILESS_MAIN(tst_AuthStateQml)
#include "tst_AuthStateQml.moc"
