/*
 * Checks that the main window's place is kept between starts and corrected when the screens no
 * longer suit it. The table tests WindowPlacement::placed() as plain arithmetic on two made-up
 * screens. The other cases create the real QML window with start() and end it with quit(), with
 * QSettings carrying the state from one to the next. They rely on main(), which gives the
 * offscreen platform three named screens and points the settings at a temporary folder before the
 * application object exists.
 */
#include "App/WindowPlacement.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QDir>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using Placement = WindowPlacement::Placement;

namespace {
const QList<WindowPlacement::ScreenArea> twoScreens{{u"A"_s, QRect(0, 0, 1920, 1080)}, {u"B"_s, QRect(1920, 0, 1280, 1024)}};
}

// The main window comes back where it was left across starts, on a screen
// that exists.
class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private:
    QQmlEngine m_engine;

    // A start: the real window made as the app makes it, its placement followed.
    std::unique_ptr<QQuickWindow> start()
    {
        // The placement goes in as initial properties, so the window is created with it and does
        // not have to be moved afterwards. The app property is null, as these cases run the window
        // without the app behind it.
        QQmlComponent component(&m_engine, QUrl(u"qrc:/qt/qml/Zorvath/App/Main.qml"_s));
        QVariantMap properties = WindowPlacement::initialWindowProperties();
        properties.insert(u"app"_s, QVariant::fromValue<QObject *>(nullptr));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(properties)));
        if (!window)
            qFatal("no window: %s", qPrintable(component.errorString()));
        // Not leaked: quit() finds it among the window's children, and it goes away with the
        // window.
        new WindowPlacement(window.get());
        return window;
    }

    // What quitting the app writes.
    static void quit(std::unique_ptr<QQuickWindow> &window)
    {
        // Saving has to come first, because resetting the window destroys the placement too.
        window->findChild<WindowPlacement *>()->save();
        window.reset();
    }

private Q_SLOTS:
    void initTestCase() { m_engine.addImportPath(u"qrc:/qt/qml"_s); }

    void placedOnAScreenThatExists_data()
    {
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("on its screen") << QRect(100, 100, 1200, 800) << u"A"_s << QRect(100, 100, 1200, 800);
        QTest::newRow("on the second screen") << QRect(2000, 50, 1000, 700) << u"B"_s << QRect(2000, 50, 1000, 700);
        // The named screen is missing, but the rectangle lies wholly on B, so it stays untouched.
        QTest::newRow("its screen gone, over another") << QRect(2000, 50, 1000, 700) << u"C"_s << QRect(2000, 50, 1000, 700);
        // No screen C and nothing under the rectangle, so it goes to A, pushed to the far corner:
        // 1920 - 1200 = 720 and 1080 - 800 = 280.
        QTest::newRow("off every screen") << QRect(5000, 3000, 1200, 800) << u"C"_s << QRect(720, 280, 1200, 800);
        // B ends at 1920 + 1280 = 3200, so x becomes 3200 - 1000 = 2200. The height already fits,
        // and y keeps its 50.
        QTest::newRow("off every screen, its screen there") << QRect(9000, 50, 1000, 700) << u"B"_s << QRect(2200, 50, 1000, 700);
        QTest::newRow("above and left of every screen") << QRect(-4000, -300, 1200, 800) << QString() << QRect(0, 0, 1200, 800);
        // 1500 + 1200 = 2700 runs past A's right edge at 1920. The window is moved back onto A,
        // not left spread over A and B.
        QTest::newRow("partly off its screen") << QRect(1500, 900, 1200, 800) << u"A"_s << QRect(720, 280, 1200, 800);
        // Too large in both directions, so the size is cut to the screen's before the corner is
        // set to 0, 0.
        QTest::newRow("larger than its screen") << QRect(-10, -10, 3000, 2000) << u"A"_s << QRect(0, 0, 1920, 1080);
    }

    void placedOnAScreenThatExists()
    {
        QFETCH(QRect, kept);
        QFETCH(QString, screen);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::placed(Placement{kept, screen, false}, twoScreens), expected);
    }

    void aRestartFindsTheWindowWhereItWasLeft()
    {
        // The cases share one settings store, so a place kept by an earlier one must go before a
        // first start can be played.
        QSettings().clear();
        // The first start keeps the window's own size (the first-launch zoom follows).
        auto window = start();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), QSize(1200, 800));
        const QRect onSecondScreen(2000, 100, 1000, 700);
        // Moved by the window system: the change arrives as an event.
        QSignalSpy moved(window.get(), &QWindow::xChanged);
        window->setGeometry(onSecondScreen);
        QTRY_VERIFY(!moved.isEmpty());
        QCOMPARE(window->geometry(), onSecondScreen);
        quit(window);

        window = start();
        QTRY_COMPARE(window->geometry(), onSecondScreen);
        // Maximising changes the window's geometry, yet the value saved below must still be the
        // one from before it.
        window->showMaximized();
        QTRY_VERIFY(window->windowStates().testFlag(Qt::WindowMaximized));
        quit(window);

        // Maximised again, and what it goes back to is still kept.
        window = start();
        QTRY_VERIFY(window->windowStates().testFlag(Qt::WindowMaximized));
        quit(window);
        QCOMPARE(QSettings().value(u"mainWindow/geometry"_s).toRect(), onSecondScreen);
        QCOMPARE(QSettings().value(u"mainWindow/screen"_s).toString(), u"B"_s);
    }

    void aSmallScreenLowersTheMinimumSize()
    {
        QSettings().clear();
        auto window = start();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->minimumSize(), QSize(960, 680));
        QSignalSpy screenChanged(window.get(), &QWindow::screenChanged);
        // C spans x from 3200 to 4000, and 3300 + 700 = 4000, so the window lies wholly on it. The
        // usual minimum of 960 x 680 would not fit its 800 x 600.
        window->setGeometry(QRect(3300, 0, 700, 500));
        QTRY_VERIFY(!screenChanged.isEmpty());
        QCOMPARE(window->screen()->name(), u"C"_s);
        QCOMPARE(window->minimumSize(), QSize(800, 600));
    }

    void aPlaceOffEveryScreenIsClampedOntoOne()
    {
        QSettings settings;
        settings.clear();
        settings.setValue(u"mainWindow/geometry"_s, QRect(9000, 9000, 1000, 700));
        settings.setValue(u"mainWindow/screen"_s, u"unplugged"_s);
        settings.sync();
        auto window = start();
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() and bottom() are one less than the real edge, hence the + 1. On an area
        // of 1920 x 1080 at the origin this gives 920, 380.
        QTRY_COMPARE(window->geometry(), QRect(primary.right() + 1 - 1000, primary.bottom() + 1 - 700, 1000, 700));
    }
};

// Written out instead of using a QTest macro, because the platform and the settings folder must be
// in the environment before QGuiApplication is built.
int main(int argc, char *argv[])
{
    // Three screens side by side, the last smaller than the window, and
    // settings of the test's own.
    QTemporaryDir folder;
    QFile config(folder.filePath(u"screens.json"_s));
    if (!config.open(QIODevice::WriteOnly)
        || config.write(R"({"screens": [{"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080},
                                        {"name": "B", "x": 1920, "y": 0, "width": 1280, "height": 1024},
                                        {"name": "C", "x": 3200, "y": 0, "width": 800, "height": 600}]})") < 0)
        qFatal("cannot write the screen list");
    // Closing writes out the buffered text, which the platform plugin reads when the application
    // starts.
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    // QSettings looks here on Unix, so the clear() calls in the cases do not touch the user's own
    // settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(u"config"_s)));
    QDir().mkpath(folder.filePath(u"config"_s));
    QGuiApplication application(argc, argv);
    tst_WindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WindowPlacement.moc"
