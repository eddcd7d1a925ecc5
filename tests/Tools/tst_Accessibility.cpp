#include "ScreenshotScript.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each screen's accessibility findings from a run's screens.json.
QHash<QString, QStringList> problemsByScreen(const QString &folder, int *interactive)
{
    QHash<QString, QStringList> problems;
    QFile file(QDir(folder).filePath(QStringLiteral("screens.json")));
    if (!file.open(QIODevice::ReadOnly))
        return problems;
    const QJsonArray screens = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("screens")).toArray();
    for (const QJsonValue &value : screens) {
        const QJsonObject screen = value.toObject();
        const QJsonObject found = screen.value(QStringLiteral("accessibility")).toObject();
        *interactive += found.value(QStringLiteral("interactive")).toInt();
        QStringList listed;
        for (const QJsonValue &problem : found.value(QStringLiteral("problems")).toArray())
            listed.append(problem.toString());
        problems.insert(screen.value(QStringLiteral("name")).toString(), listed);
    }
    return problems;
}

} // namespace

// Every screen the screenshot tool renders, read as a screen reader reads it
// (the QAccessible tree), in English and in Chinese: each interactive object
// has a role and a name, no name is a file path, and nothing clickable is
// left out of the tree.
class tst_Accessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = ScreenshotScript::missingTool(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void everyInteractiveObjectIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Chinese") << QStringLiteral("zh-Hans");
    }

    void everyInteractiveObjectIsNamed()
    {
        QFETCH(QString, language);
        QTemporaryDir out;
        QStringList arguments{QStringLiteral("--appearance"), QStringLiteral("light"), QStringLiteral("--lang"), language,
                              QStringLiteral("--out"), out.path()};
        const QStringList only = qEnvironmentVariable("ZORVATH_ACCESSIBILITY_SCREENS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        const ScreenshotScript::Run run = ScreenshotScript::runScript(arguments + only);
        QVERIFY2(run.exitCode == 0, qPrintable(run.failures()));
        int interactive = 0;
        const QHash<QString, QStringList> screens = problemsByScreen(out.path(), &interactive);
        QVERIFY(!screens.isEmpty());
        QVERIFY2(interactive > screens.size(), "the accessibility tree shows almost no controls: is accessibility on?");
        QStringList failures;
        for (auto screen = screens.begin(); screen != screens.end(); ++screen) {
            for (const QString &problem : screen.value())
                failures.append(QStringLiteral("%1: %2").arg(screen.key(), problem));
        }
        failures.sort();
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 unnamed or unexposed:\n%2")
                                                    .arg(failures.size()).arg(failures.join(QLatin1Char('\n')))));
    }

    // The keyboard alone through the real window: reach the composer and
    // send, switch chats, open settings, walk the sidebar's tree, Esc closes
    // what a key opened with the focus back where it was, a modal question
    // keeps the focus, and a new screen takes it. Each scene fails the run, naming
    // what did not happen.
    void keyboardPathsWork()
    {
        QTemporaryDir out;
        const ScreenshotScript::Run run = ScreenshotScript::runScript(
            {QStringLiteral("--appearance"), QStringLiteral("light"), QStringLiteral("--out"), out.path(),
             QStringLiteral("keyboard-composer"), QStringLiteral("keyboard-switch-chat"), QStringLiteral("keyboard-settings"),
             QStringLiteral("keyboard-escape"), QStringLiteral("keyboard-escape-skill"), QStringLiteral("keyboard-escape-plugin"),
             QStringLiteral("keyboard-escape-agent"), QStringLiteral("keyboard-recommended"), QStringLiteral("keyboard-sidebar-tree"),
             QStringLiteral("keyboard-screen-focus")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.failures()));
    }
};

QTEST_GUILESS_MAIN(tst_Accessibility)
#include "tst_Accessibility.moc"
