#include "App/AppLauncher.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>

// Waiting for the window's files runs the event loop: a quit asked for
// meanwhile must reach the caller, or the app would never end.
class tst_AppLauncher : public QObject
{
    Q_OBJECT

private:
    // A file of its own for each case: the engine keeps what it has loaded.
    QUrl newWindowFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("Window%1.qml").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("import QtQml\nQtObject {}\n") < 0)
            qFatal("cannot write %s", qPrintable(path));
        return QUrl::fromLocalFile(path);
    }

private Q_SLOTS:
    void runsUntilTheFilesAreLoaded()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine, newWindowFile(), QQmlComponent::Asynchronous);
        QCOMPARE(AppLauncher::runUntilLoaded(component), std::nullopt);
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Loaded already: nothing to wait for.
        QCOMPARE(AppLauncher::runUntilLoaded(component), std::nullopt);
    }

    // Qt's own dialogs import the controls without naming a style: they
    // must get the one the app's files name.
    void describingTheAppSetsTheBasicControlsStyle()
    {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qunsetenv("QT_QUICK_CONTROLS_STYLE");
        AppLauncher::describe(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        QCOMPARE(QQuickStyle::name(), QStringLiteral("Basic"));
    }

    // Last: after an exit, Qt ends every event loop at once until the main one runs.
    void quitAskedForMeanwhileReachesTheCaller()
    {
        QQmlEngine engine;
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(3); }, Qt::QueuedConnection);
        QQmlComponent component(&engine, newWindowFile(), QQmlComponent::Asynchronous);
        QCOMPARE(AppLauncher::runUntilLoaded(component), std::optional<int>(3));
    }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

QTEST_MAIN(tst_AppLauncher)
#include "tst_AppLauncher.moc"
