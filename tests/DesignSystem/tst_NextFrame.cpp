#include "DesignSystem/Components/NextFrame.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <memory>

// Work that waits for the window's next frame: never before it, once after
// it, at once for a view on no screen, and never once its context is gone;
// for a window just shown, after its first frame.
class tst_NextFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewOnNoScreenRunsAtOnce_data()
    {
        QTest::addColumn<bool>("inWindow");
        QTest::newRow("an object that is no item") << false;
        QTest::newRow("an item in a hidden window") << true;
    }

    void viewOnNoScreenRunsAtOnce()
    {
        QFETCH(bool, inWindow);
        QQuickWindow window;
        QQuickItem item(window.contentItem());
        QObject plain;
        QObject *view = inWindow ? static_cast<QObject *>(&item) : &plain;
        int runs = 0;
        NextFrame::afterShown(view, view, [&runs] { ++runs; });
        QCOMPARE(runs, 1);
    }

    // Asked for in the same turn as show(), before the window is on screen:
    // the work waits for the window's first frame.
    void justShownWindowRunsAfterItsFirstFrame()
    {
        QQuickWindow window;
        window.resize(200, 200);
        QQuickItem item(window.contentItem());
        window.show();
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        int runs = 0;
        NextFrame::afterShown(&item, &item, [&] {
            ++runs;
            QVERIFY(!frames.isEmpty());
        });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        window.update();
        QTRY_VERIFY(frames.size() >= 2);
        QCOMPARE(runs, 1);
    }

    // Shown, then taken off screen before its first frame (as a window put on
    // a workspace out of sight): the work runs once the wait is over, once.
    void shownWindowThatDrawsNothingRunsAfterTheWait()
    {
        QQuickWindow window;
        window.resize(200, 200);
        QQuickItem item(window.contentItem());
        window.show();
        int runs = 0;
        NextFrame::afterShown(&item, &item, [&runs] { ++runs; }, std::chrono::milliseconds(20));
        window.hide();
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.update();
        QTRY_VERIFY(!frames.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void shownViewRunsOnceAfterTheNextFrame()
    {
        QQuickWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem item(window.contentItem());
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        int runs = 0;
        NextFrame::afterShown(&item, &item, [&] {
            ++runs;
            QVERIFY(!frames.isEmpty());
        });
        QCOMPARE(runs, 0);
        window.update();
        QTRY_COMPARE(runs, 1);
        window.update();
        QTRY_VERIFY(frames.size() >= 2);
        QCOMPARE(runs, 1);
    }

    // Frames of a passing screen do not count: the work runs after the first
    // frame drawn once the screen has settled.
    void settledWorkWaitsForTheSettledFrame()
    {
        QQuickWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem item(window.contentItem());
        std::atomic_bool settled = false;
        int runs = 0;
        NextFrame::afterSettled(&item, &item, [&settled] { return settled.load(); }, [&runs] { ++runs; });
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.update();
        QTRY_VERIFY(!frames.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
        settled = true;
        QCOMPARE(runs, 0);
        window.update();
        QTRY_COMPARE(runs, 1);
        window.update();
        QTRY_VERIFY(frames.size() >= 3);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void goneContextNeverRuns()
    {
        QQuickWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem item(window.contentItem());
        auto context = std::make_unique<QObject>();
        int runs = 0;
        NextFrame::afterShown(&item, context.get(), [&runs] { ++runs; });
        context.reset();
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.update();
        QTRY_VERIFY(!frames.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(tst_NextFrame)
#include "tst_NextFrame.moc"
