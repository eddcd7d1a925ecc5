/*
 * Runs the screenshot renderer as a child process, mostly through the script, and judges it by its
 * exit code, its output, the PNG files and the screens.json it leaves in a temporary folder. The
 * successful runs go through renderScreens, so their messages can be searched for QML warnings
 * before the images are checked. The runs meant to fail set up their own environment and expect
 * exit code 1 for a screen that failed and 2 for wrong options. The last tests call the image and
 * glyph checks directly, without a child process.
 */
#include "ScreenshotInspection.h"
#include "QmlWarningGuard.h"
#include "ScreenshotScript.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// scripts/screenshot.sh against the built renderer: every screen renders, and
// Chinese texts are drawn with real glyphs.
class tst_Screenshots : public QObject
{
    Q_OBJECT

private:
    using Run = ScreenshotScript::Run;

    // Gives the first record in the run's screens.json with this name. A missing file, unreadable
    // JSON and an unknown name all give an empty object, so callers have to check for the content
    // they need.
    static QJsonObject screenRecord(const QString &folder, const QString &name)
    {
        QFile file(QDir(folder).filePath(QStringLiteral("screens.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QJsonValue &screen : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("screens")).toArray()) {
            if (screen.toObject().value(QStringLiteral("name")).toString() == name)
                return screen.toObject();
        }
        return {};
    }

    // Looks the whole key up at the top level of the table, dots included: "login.status.signIn"
    // is one key, not a path. An unreadable table or an unknown key gives an empty string.
    static QString chineseText(const QString &key)
    {
        QFile table(QStringLiteral(ZORVATH_SOURCE_DIR "/resources/I18n/zh-Hans/common.json"));
        if (!table.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(table.readAll()).object().value(key).toString();
    }

    // A run whose renderer prints its messages so that QML warnings stand out.
    static Run renderScreens(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QString::fromLatin1(QmlWarningGuard::messagePattern));
        return ScreenshotScript::runScript(arguments, environment);
    }

    // A screen that stages a file dialog failing logs that failure on purpose.
    static QString qmlWarnings(const Run &run)
    {
        // An empty result means no warnings are left. Only lines with the file dialog text are
        // dropped, so another warning from the same screen still fails the test.
        QStringList warnings = QmlWarningGuard::qmlWarningsIn(run.output);
        warnings.removeIf([](const QString &line) { return line.contains(QLatin1String("A file dialog could not open")); });
        return warnings.join(QLatin1Char('\n'));
    }

    // A failed check returns from this helper only: the test is marked as failed, but the caller
    // goes on with its next line.
    static void verifyRendered(const QString &path)
    {
        const QImage image(path);
        // Comes before the colour check because isSingleColour also counts a null image as blank;
        // a missing file would otherwise be reported as a single colour.
        QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(" is missing or not a PNG")));
        QCOMPARE(image.size(), QSize(1440, 900));
        QVERIFY2(!ScreenshotInspection::isSingleColour(image), qPrintable(path + QStringLiteral(" is a single colour")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, including those that start no
        // child process.
        if (const QString missing = ScreenshotScript::missingTool(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void everyListedScreenRenders()
    {
        const QStringList screens = ScreenshotScript::listedScreens();
        // These two names keep the list from being empty, in which case the loop below would pass
        // without checking an image.
        QVERIFY(screens.contains(QStringLiteral("sign-in")));
        QVERIFY(screens.contains(QStringLiteral("components")));
        QTemporaryDir out;
        // No screen is named here, and the loop expects an image for each listed one.
        const Run run = renderScreens({QStringLiteral("--appearance"), QStringLiteral("light"), QStringLiteral("--out"), out.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.failures()));
        QVERIFY2(qmlWarnings(run).isEmpty(), qPrintable(qmlWarnings(run)));
        for (const QString &screen : screens) {
            verifyRendered(QDir(out.path()).filePath(screen + QStringLiteral("-light.png")));
            // Only the light appearance was asked for, so a dark image would mean the option was
            // ignored.
            QVERIFY(!QFileInfo::exists(QDir(out.path()).filePath(screen + QStringLiteral("-dark.png"))));
        }
    }

    // The dark appearance rebuilds the persona preview's blocks while the
    // settings panel lays itself out; that once crashed the window.
    void anAgentsSettingsPanelDrawsInTheDarkAppearance()
    {
        QTemporaryDir out;
        const Run run = renderScreens({QStringLiteral("--appearance"), QStringLiteral("dark"), QStringLiteral("--out"),
                                       out.path(), QStringLiteral("agent-settings-panel")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.failures()));
        QVERIFY2(qmlWarnings(run).isEmpty(), qPrintable(qmlWarnings(run)));
        verifyRendered(QDir(out.path()).filePath(QStringLiteral("agent-settings-panel-dark.png")));
    }

    void chineseTitleIsDrawnWithRealGlyphs()
    {
        QTemporaryDir out;
        const Run run = renderScreens({QStringLiteral("--lang"), QStringLiteral("zh-Hans"), QStringLiteral("--appearance"),
                                       QStringLiteral("light"), QStringLiteral("--out"), out.path(), QStringLiteral("sign-in")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.failures()));
        QVERIFY2(qmlWarnings(run).isEmpty(), qPrintable(qmlWarnings(run)));
        verifyRendered(QDir(out.path()).filePath(QStringLiteral("sign-in-light.png")));

        const QString title = chineseText(QStringLiteral("login.status.signIn"));
        // Rules out an empty title from a failed lookup and a text left untranslated, either of
        // which would make the glyph check below meaningless.
        QVERIFY(title.contains(QChar(0x767B))); // 登
        QJsonObject drawn;
        // Finds the record of the drawn title by its exact text. If several match, the last one
        // wins; if none does, the object stays empty and the next check fails.
        for (const QJsonValue &text : screenRecord(out.path(), QStringLiteral("sign-in")).value(QStringLiteral("texts")).toArray()) {
            if (text.toObject().value(QStringLiteral("text")).toString() == title)
                drawn = text.toObject();
        }
        QVERIFY2(!drawn.isEmpty(), qPrintable(QStringLiteral("the sign-in gate did not draw \"%1\"").arg(title)));
        QFont font;
        // The record keeps the font as a string; reading it back lets the metrics ask about the
        // font recorded for the title, not this test's default font.
        QVERIFY(font.fromString(drawn.value(QStringLiteral("font")).toString()));
        const QFontMetrics metrics(font);
        // UCS-4 keeps a character outside the basic plane as one value instead of two surrogates,
        // which have no glyphs of their own.
        for (const char32_t character : title.toUcs4()) {
            // Lower characters such as Latin letters and spaces are passed over. U+767B from the
            // check above is greater than U+2E80, so at least one character is looked up.
            if (character > 0x2E80)
                QVERIFY2(metrics.inFontUcs4(character), qPrintable(QString::fromUcs4(&character, 1)));
        }
    }

    // A machine without a CJK font draws Chinese as empty boxes: the run fails.
    void chineseWithoutACjkFontFailsTheScreen()
    {
        const QString latinFonts = QStringLiteral("/usr/share/fonts/truetype/dejavu");
        if (!QFileInfo(latinFonts).isDir())
            QSKIP("no DejaVu fonts to stand for a machine without CJK fonts");
        QTemporaryDir fonts;
        QFile config(fonts.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // With this one font folder in the configuration, fontconfig finds no CJK font installed
        // elsewhere on the machine. The cache goes into the temporary folder too and disappears
        // with it.
        config.write(QStringLiteral("<?xml version=\"1.0\"?><fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>")
                         .arg(latinFonts, fonts.filePath(QStringLiteral("cache"))).toUtf8());
        // Closing writes out the buffered text; the child would otherwise read an empty or partial
        // configuration.
        config.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        QTemporaryDir out;
        const Run run = ScreenshotScript::runScript({QStringLiteral("--lang"), QStringLiteral("zh-Hans"), QStringLiteral("--appearance"),
                                   QStringLiteral("light"), QStringLiteral("--out"), out.path(), QStringLiteral("sign-in")},
                                  environment);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("FAIL  sign-in: ")), qPrintable(run.output));
        // The message has to quote the whole title from the translation table, so a failure for
        // another reason does not pass.
        QVERIFY2(run.output.contains(QStringLiteral("\"%1\" has no glyphs").arg(chineseText(QStringLiteral("login.status.signIn")))),
                 qPrintable(run.output));
    }

    void unreachableScreenFailsWithItsName()
    {
        // The child gets a home folder, configuration and data paths of its own and no session bus
        // address, so the user's settings and session cannot change the outcome.
        TestHome home;
        QTemporaryDir out;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // No --core: the dashboard's installed core cannot be set up.
        const Run run = ScreenshotScript::runProcess(ScreenshotScript::rendererPath(), {QStringLiteral("--out"), out.path(),
                                               QStringLiteral("--appearance"), QStringLiteral("light"), QStringLiteral("dashboard")},
                                   environment);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("FAIL  dashboard: not reached")), qPrintable(run.output));
        QVERIFY(!QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("dashboard-light.png"))));
        // A failed screen leaves no image but still has its record in screens.json, with the error
        // in it.
        QVERIFY(screenRecord(out.path(), QStringLiteral("dashboard")).contains(QStringLiteral("error")));
    }

    // Each row has one mistake. The rows about other options pass an output folder as well, so
    // that its absence is not what gets reported.
    void wrongOptionsStopBeforeTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown screen") << QStringList{QStringLiteral("--out"), QStringLiteral("x"), QStringLiteral("nowhere")}
                                        << QStringLiteral("unknown screen \"nowhere\"");
        QTest::newRow("no output folder") << QStringList{QStringLiteral("sign-in")} << QStringLiteral("--out DIR is missing");
        QTest::newRow("unknown appearance") << QStringList{QStringLiteral("--out"), QStringLiteral("x"), QStringLiteral("--appearance"), QStringLiteral("sepia")}
                                            << QStringLiteral("unknown appearance \"sepia\"");
        QTest::newRow("unknown language") << QStringList{QStringLiteral("--out"), QStringLiteral("x"), QStringLiteral("--lang"), QStringLiteral("tlh")}
                                          << QStringLiteral("unknown language \"tlh\"");
        QTest::newRow("a size without a height") << QStringList{QStringLiteral("--out"), QStringLiteral("x"), QStringLiteral("--size"), QStringLiteral("960")}
                                                 << QStringLiteral("--size takes WIDTHxHEIGHT");
    }

    void wrongOptionsStopBeforeTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TestHome home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Run run = ScreenshotScript::runProcess(ScreenshotScript::rendererPath(), arguments, environment);
        // Exit code 2 tells a refused command line from a screen that failed, which gives 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
    }

    void singleColourCountsAsBlank_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("blank");
        QImage uniform(40, 30, QImage::Format_RGB32);
        uniform.fill(Qt::white);
        // The copy shares its pixels with uniform until setPixel detaches it, so uniform stays
        // white.
        QImage onePixel = uniform;
        // In a 40 by 30 image, (39, 29) is the very last pixel; a scan that stops one row or
        // column early would call this image blank.
        onePixel.setPixel(39, 29, qRgb(250, 250, 250));
        // This format stores alpha, so 254 against 255 is a real difference between pixels; RGB32
        // would ignore it.
        QImage alphaOnly(40, 30, QImage::Format_ARGB32);
        alphaOnly.fill(qRgba(0, 0, 0, 255));
        alphaOnly.setPixel(0, 29, qRgba(0, 0, 0, 254));
        QTest::newRow("one colour") << uniform << true;
        QTest::newRow("one pixel differs in the last corner") << onePixel << false;
        QTest::newRow("differs only in alpha") << alphaOnly << false;
        QTest::newRow("no image") << QImage() << true;
    }

    void singleColourCountsAsBlank()
    {
        QFETCH(QImage, image);
        QFETCH(bool, blank);
        QCOMPARE(ScreenshotInspection::isSingleColour(image), blank);
    }

    void missingGlyphsNameOnlyUndrawableCharacters()
    {
        const QFont font;
        // The space, the zero width joiner, the tab and the line break draw nothing visible and
        // must not be reported as missing.
        QCOMPARE(ScreenshotInspection::missingGlyphs(QStringLiteral("Sign in\u200d\t\n"), font), QString());
        // U+0378 is unassigned: no font draws it.
        QCOMPARE(ScreenshotInspection::missingGlyphs(QStringLiteral("a\u0378b\u0378"), font), QStringLiteral("\u0378"));
    }
};

// Fonts and their metrics need a QGuiApplication in this process, so a main without a GUI would
// not do here.
QTEST_MAIN(tst_Screenshots)
#include "tst_Screenshots.moc"
