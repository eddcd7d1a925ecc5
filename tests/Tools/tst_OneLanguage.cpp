/*
 * Renders the app's screens through ScreenshotScript, reads the texts they drew from the run's
 * screens.json and holds them against the string tables loaded once into m_check. A table-driven
 * test first tries the judge on fixed texts and needs no renderer; the two rendering tests skip
 * when a tool is missing. Both collect the findings of all screens before failing, so one run
 * lists every offending text.
 */
#include "OneLanguageCheck.h"
#include "ScreenshotScript.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The macro is joined to the path as an adjacent literal, so the build must define it as a quoted
// string.
const QString i18nFolder = QStringLiteral(ZORVATH_SOURCE_DIR "/resources/I18n");

// A screen of every area and every screen of the installation wizard (the
// first thing a new user reads), enough to run within CI's time; set
// ZORVATH_ONE_LANGUAGE_ALL=1 to render every listed screen instead.
const QStringList ciScreens{
    QStringLiteral("sign-in"),          QStringLiteral("initial-ready"),     QStringLiteral("install-welcome"),
    QStringLiteral("install-environment"), QStringLiteral("install-environment-failed"), QStringLiteral("install-node"),
    QStringLiteral("install-node-done"), QStringLiteral("install-node-failed"), QStringLiteral("install-core"),
    QStringLiteral("install-core-done"), QStringLiteral("install-core-failed"), QStringLiteral("install-config"),
    QStringLiteral("install-config-short"), QStringLiteral("install-complete"), QStringLiteral("install-complete-failed"),
    QStringLiteral("wizard-foreign-gateway"), QStringLiteral("dashboard"),   QStringLiteral("settings-profile"),
    QStringLiteral("settings-gateway"), QStringLiteral("settings-providers"), QStringLiteral("models"),
    QStringLiteral("budget"),           QStringLiteral("budget-add-rule"),   QStringLiteral("status"),
    QStringLiteral("logs"),             QStringLiteral("cron"),              QStringLiteral("cron-add-refused"),
    QStringLiteral("help-quick-questions"), QStringLiteral("agents"),        QStringLiteral("agents-market"),
    QStringLiteral("persona"),          QStringLiteral("app-update-failed"), QStringLiteral("skills"),
    QStringLiteral("plugins"),          QStringLiteral("channels"),          QStringLiteral("collab-running"),
    QStringLiteral("composer"),         QStringLiteral("inspector-outputs"), QStringLiteral("dashboard-recommended"),
    QStringLiteral("file-dialog-failed"), QStringLiteral("collab-history"), QStringLiteral("channels-add"),
    QStringLiteral("billing"),
};

// What each screen of a run drew, from the run's screens.json.
QHash<QString, QStringList> drawnTexts(const QString &folder)
{
    QHash<QString, QStringList> texts;
    QFile file(QDir(folder).filePath(QStringLiteral("screens.json")));
    // An unreadable file gives an empty result, not a failure; the caller has to judge what that
    // means.
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    const QJsonArray screens = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("screens")).toArray();
    for (const QJsonValue &screen : screens) {
        QStringList drawn;
        for (const QJsonValue &text : screen.toObject().value(QStringLiteral("texts")).toArray())
            drawn.append(text.toObject().value(QStringLiteral("text")).toString());
        texts.insert(screen.toObject().value(QStringLiteral("name")).toString(), drawn);
    }
    return texts;
}

QStringList screensToRender()
{
    // An empty list puts no screen names on the command line, which asks the script for all of
    // them. Only the exact value 1 does this.
    if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZORVATH_ONE_LANGUAGE_ALL")) == QLatin1String("1"))
        return {};
    return ciScreens;
}

} // namespace

// Each screen speaks one language: rendered in Chinese it draws no text the
// English string tables hold (names and ids aside), and rendered in English
// it draws no Chinese.
class tst_OneLanguage : public QObject
{
    Q_OBJECT

    OneLanguageCheck m_check = OneLanguageCheck::fromResources(i18nFolder);

    static bool canRender()
    {
        // findExecutable returns an empty path for a program that is not on PATH.
        return QFileInfo(ScreenshotScript::rendererPath()).isExecutable()
               && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty();
    }

    // Returns whatever texts were recorded even when the run failed, so callers must look at
    // failures first. That string stays empty on success, and on failure it is never empty because
    // it begins with the exit code.
    static QHash<QString, QStringList> render(const QString &language, const QString &folder, QString *failures)
    {
        QStringList arguments{QStringLiteral("--appearance"), QStringLiteral("light"), QStringLiteral("--out"), folder};
        // An empty language leaves the option out and so takes the script's default, which the
        // English test relies on.
        if (!language.isEmpty())
            arguments << QStringLiteral("--lang") << language;
        const ScreenshotScript::Run run = ScreenshotScript::runScript(arguments + screensToRender());
        if (run.exitCode != 0)
            *failures = run.failures();
        return drawnTexts(folder);
    }

private Q_SLOTS:
    // The judge itself, on texts of the real tables.
    void englishTextsAreToldFromNamesAndChinese_data()
    {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<bool>("leaks");
        QTest::newRow("an English label") << QStringLiteral("Scheduled Jobs") << true;
        // This is not a table text itself but fits one with a placeholder: "Agent: %@" becomes a
        // pattern that takes any text after "Agent: ".
        QTest::newRow("a filled English template") << QStringLiteral("Agent: writer") << true;
        QTest::newRow("an English qsTr text") << QStringLiteral("Add Budget Rule") << true;
        QTest::newRow("its Chinese") << chineseText(QStringLiteral("dashboard.cron.title")) << false;
        QTest::newRow("a product name") << QStringLiteral("Zorvath") << false;
        // No two Latin letters stand side by side here, so the judge passes it before looking at
        // any table; the cron expression below passes the same way.
        QTest::newRow("a number and a unit") << QStringLiteral("1.9M / 2.5M") << false;
        QTest::newRow("a cron expression") << QStringLiteral("0 9 * * 1-5") << false;
        // This one does have words, so it goes through every table and pattern and passes because
        // none of them matches.
        QTest::newRow("an id") << QStringLiteral("deepseek-chat") << false;
        QTest::newRow("user content in English") << QStringLiteral("Summarise yesterday's notes") << false;
    }

    void englishTextsAreToldFromNamesAndChinese()
    {
        QFETCH(QString, drawn);
        QFETCH(bool, leaks);
        // Only the presence of a result is compared, since for a template the judge returns the
        // pattern and not the drawn text.
        QCOMPARE(m_check.englishLeak(drawn).has_value(), leaks);
    }

    void chineseScreensDrawNoEnglishTableText()
    {
        if (!canRender())
            QSKIP("the screenshot renderer, node or xvfb-run is missing");
        QTemporaryDir out;
        QString failures;
        const QHash<QString, QStringList> screens = render(QStringLiteral("zh-Hans"), out.path(), &failures);
        // Checked before the texts, so that a failed run reports its own messages rather than a
        // missing result.
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        // Without this, a run that recorded no screens would pass, as the loop below would find
        // nothing to report.
        QVERIFY(!screens.isEmpty());
        QStringList leaks;
        for (auto screen = screens.begin(); screen != screens.end(); ++screen) {
            for (const QString &text : screen.value()) {
                if (const auto english = m_check.englishLeak(text))
                    leaks.append(QStringLiteral("%1: \"%2\"").arg(screen.key(), text.left(120)));
            }
        }
        // A text drawn several times on one screen is reported once; the same text on another
        // screen stays, because each line begins with the screen's name.
        leaks.removeDuplicates();
        QVERIFY2(leaks.isEmpty(), qPrintable(QStringLiteral("English texts in the Chinese UI:\n") + leaks.join(QLatin1Char('\n'))));
    }

    void englishScreensDrawNoChinese()
    {
        if (!canRender())
            QSKIP("the screenshot renderer, node or xvfb-run is missing");
        QTemporaryDir out;
        QString failures;
        const QHash<QString, QStringList> screens = render(QString(), out.path(), &failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        QStringList leaks;
        for (auto screen = screens.begin(); screen != screens.end(); ++screen) {
            for (const QString &text : screen.value()) {
                // The exemption covers only a text that is exactly the language's own name; a
                // longer text containing it is still reported. Full-width punctuation counts as
                // Chinese too, so a lone U+FF1A colon is enough.
                if (OneLanguageCheck::holdsChinese(text) && !isOwnName(text))
                    leaks.append(QStringLiteral("%1: \"%2\"").arg(screen.key(), text.left(120)));
            }
        }
        leaks.removeDuplicates();
        QVERIFY2(leaks.isEmpty(), qPrintable(QStringLiteral("Chinese texts in the English UI:\n") + leaks.join(QLatin1Char('\n'))));
    }

private:
    // A language named in its own language, as a language picker lists it.
    static bool isOwnName(const QString &text) { return text == QStringLiteral("简体中文"); }

    static QString chineseText(const QString &key)
    {
        QFile table(i18nFolder + QStringLiteral("/zh-Hans/common.json"));
        if (!table.open(QIODevice::ReadOnly))
            return {};
        // The dotted key is looked up as one flat name, not as a path through nested objects.
        return QJsonDocument::fromJson(table.readAll()).object().value(key).toString();
    }
};

// No GUI application is needed in this process, as the drawing happens in the one the script
// starts. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(tst_OneLanguage)
#include "tst_OneLanguage.moc"
