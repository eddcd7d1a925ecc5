/*
 * Checks what the tray and the main window show for given states of the service, the screen and
 * the saved settings. Cases that need no service use a bare delegate, whose texts must already be
 * usable. Popup placement is tested as a pure calculation from icon, popup size and free screen
 * area. The last case shares the stored launch flag between two delegates made one after the
 * other, so the order of its steps matters.
 */
#include "App/AppDelegate.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"

#include "PendingEvents.h"
#include "TestHome.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

class tst_AppDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unknownUntilTheServiceIsHandedOver()
    {
        AppDelegate delegate;
        QCOMPARE(delegate.trayToolTip(), QStringLiteral("Orvane - Unknown"));
        QCOMPARE(delegate.traySymbol(), QStringLiteral("questionmark.circle"));
        QVERIFY(!delegate.isRunning());
        QVERIFY(delegate.uptimeText().isEmpty());
        QVERIFY(delegate.serviceVersionText().isEmpty());
        QCOMPARE(delegate.statusText(), QStringLiteral("Unknown"));
    }

    // Each part that is not set shows as its own question mark. Both parts are application-wide
    // state, so the values set here stay for the cases that run later in this process.
    void helperVersionShowsUnknownParts()
    {
        AppDelegate delegate;
        QCoreApplication::setApplicationVersion(QString());
        QCOMPARE(delegate.helperVersionText(), QStringLiteral("Zorvath ? (?)"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
        qApp->setProperty("buildNumber", QStringLiteral("7"));
        QCOMPARE(delegate.helperVersionText(), QStringLiteral("Zorvath 0.1.0 (7)"));
    }

    void handedOverServiceDrivesTheIcon()
    {
        TestHome home;
        CommandExecutor executor;
        OrvaneService service(&executor);
        AppDelegate delegate;
        delegate.setOrvaneService(&service);
        // Handing the service over is not enough to know its state: no status check has run, so
        // the refreshed icon still says Unknown.
        delegate.updateMenuBarIcon();
        QCOMPARE(delegate.trayToolTip(), QStringLiteral("Orvane - Unknown"));
        QCOMPARE(delegate.orvaneService(), &service);
    }

    void trayPopupPlacement_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("position");
        // 1920 × 1080 screen; the popup is 250 × 300.
        const QRect screen(0, 0, 1920, 1080);
        // The popup's middle goes under the icon's: 900 + 12 - 125 = 787, and its top at the
        // icon's lower edge, 24.
        QTest::newRow("top panel: centred below") << QRect(900, 0, 24, 24) << screen << QPoint(787, 24);
        // Centring would give 1896 + 12 - 125 = 1783, so the left edge is held back to 1920 - 250
        // = 1670.
        QTest::newRow("top-right corner: kept on screen") << QRect(1896, 0, 24, 24) << screen << QPoint(1670, 24);
        // There is no room below the icon, so the popup ends where the icon begins: 1056 - 300 =
        // 756.
        QTest::newRow("bottom panel: above") << QRect(900, 1056, 24, 24) << screen << QPoint(787, 756);
        QTest::newRow("bottom-left corner: above, kept on screen") << QRect(0, 1056, 24, 24) << screen << QPoint(0, 756);
        // Where the host does not tell the icon's place, the pointer on the panel stands in for it.
        QTest::newRow("pointer on a top panel: below the panel")
            << QRect(1500, 10, 1, 1) << QRect(0, 28, 1920, 1052) << QPoint(1375, 28);
        // The free area ends at 1052, above the pointer, so the top is 1052 - 300 = 752 and not
        // 1070 - 300 = 770.
        QTest::newRow("pointer on a bottom panel: above it")
            << QRect(1500, 1070, 1, 1) << QRect(0, 0, 1920, 1052) << QPoint(1375, 752);
    }

    void trayPopupPlacement()
    {
        QFETCH(QRect, icon);
        QFETCH(QRect, available);
        QFETCH(QPoint, position);
        QCOMPARE(AppDelegate::popupPosition(icon, QSize(250, 300), available), position);
    }

    // The tray's Show Main Window brings the window back as it was.
    void mainWindowKeepsItsMaximisedState_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("shown") << false;
        QTest::newRow("minimised") << true;
    }

    void mainWindowKeepsItsMaximisedState()
    {
        QFETCH(bool, minimised);
        QWindow window;
        window.setTitle(QStringLiteral("Zorvath"));
        window.showMaximized();
        // Both flags are set together, as for a maximised window that was then minimised; opening
        // it must clear the minimised one and keep the other.
        if (minimised)
            window.setWindowStates(Qt::WindowMaximized | Qt::WindowMinimized);
        AppDelegate delegate;
        delegate.openMainWindow();
        QCOMPARE(window.windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        QVERIFY(window.isVisible());
    }

    void trayPopupKeepsTheDefaultPlaceWithoutAnIcon()
    {
        AppDelegate delegate;
        QVERIFY(!delegate.trayPopupPosition(QSize(250, 300)).isValid());
    }

    void firstLaunchZoomsOnce()
    {
        // The flag outlives the process, so an earlier run would make this launch look like a
        // second one.
        QSettings().remove(QStringLiteral("hasLaunchedBefore"));
        {
            AppDelegate delegate;
            QSignalSpy zoom(&delegate, &AppDelegate::zoomMainWindowRequested);
            delegate.applicationDidFinishLaunching();
            QTRY_COMPARE(zoom.count(), 1);
            QVERIFY(!delegate.hasStatusItem()); // no tray on this desktop
            delegate.togglePopover(); // without a tray it does nothing
        }
        // A new delegate stands for the next start of the app: what it knows of the first launch
        // comes from the settings.
        AppDelegate second;
        QSignalSpy zoom(&second, &AppDelegate::zoomMainWindowRequested);
        second.applicationDidFinishLaunching();
        // The first launch's zoom is a queued call: one queued after it runs later.
        QVERIFY(PendingEvents::waitForQueuedCalls(&second));
        QCOMPARE(zoom.count(), 0);
        QVERIFY(QSettings().value(QStringLiteral("hasLaunchedBefore")).toBool());
    }
};

QTEST_MAIN(tst_AppDelegate)
#include "tst_AppDelegate.moc"
