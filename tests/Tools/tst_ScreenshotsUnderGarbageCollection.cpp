#include "ScreenshotScript.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Screens in one process with the JavaScript heap collected at each
// allocation. QML code that runs inside a collection and allocates (a
// destruction handler calling into C++) writes into memory the collection
// frees, which crashes the run here rather than now and then for a user.
class tst_ScreenshotsUnderGarbageCollection : public QObject
{
    Q_OBJECT

private:
    // Every screen would take too long this way. These are the run from the
    // start that crashed on such a handler (at the sidebar), and screens whose
    // views hand their end to C++: the logs' refresh, the status page and the
    // tooltip.
    static QStringList screens()
    {
        return {QStringLiteral("startup-check"), QStringLiteral("sign-in"), QStringLiteral("sign-in-waiting"),
                QStringLiteral("sign-in-error"), QStringLiteral("initial"), QStringLiteral("initial-ready"),
                QStringLiteral("initial-uninstalling"), QStringLiteral("initial-uninstalled"),
                QStringLiteral("initial-uninstall-error"), QStringLiteral("tray-popup"), QStringLiteral("dashboard"),
                QStringLiteral("sidebar"), QStringLiteral("logs"), QStringLiteral("status"), QStringLiteral("components")};
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = ScreenshotScript::missingTool(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void screensSurviveACollectionAtEachAllocation()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QV4_MM_AGGRESSIVE_GC"), QStringLiteral("1"));
        // The app's own info lines would fill the tail shown on a failure.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.orvane.*.info=false"));
        QTemporaryDir out;
        const ScreenshotScript::Run run = ScreenshotScript::runScript(
            QStringList{QStringLiteral("--appearance"), QStringLiteral("light"), QStringLiteral("--out"), out.path()} + screens(),
            environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.failures()));
        for (const QString &screen : screens())
            QVERIFY2(QFileInfo::exists(QDir(out.path()).filePath(screen + QStringLiteral("-light.png"))), qPrintable(screen));
    }
};

QTEST_MAIN(tst_ScreenshotsUnderGarbageCollection)
#include "tst_ScreenshotsUnderGarbageCollection.moc"
