/*
 * Drives the logs page's view model against a fake host that counts calls and answers reads from
 * memory. The page gets its outside effects as a set of callbacks, so reading, opening the log
 * file and showing notices all end in the fake's counters. The tests follow a refresh timer from
 * start to replacement and stop, a read that yields nothing, and an export of the lines loaded
 * before it. Each test creates the host before the page, because the callbacks point back into the
 * host.
 */
#include "Features/Status/ViewModels/LogsPageViewModel.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Answers each read with `lines` (none while `lines` is empty) and records
// what the page asked of it.
struct FakeHost
{
    // An empty optional stands for a read that gave no answer, which differs from a read that
    // found zero lines.
    std::optional<QStringList> lines = QStringList{u"first"_s, u"second"_s};
    int reads = 0;
    int requestedLineCount = 0;
    int fileOpenings = 0;
    QStringList notices;

    // The callbacks capture this, so the host must outlive the page and must not be moved once
    // they are handed out.
    LogsPageOperations operations()
    {
        LogsPageOperations ops;
        ops.readLogs = [this](int lineCount) -> QCoro::Task<std::optional<QStringList>> {
            ++reads;
            requestedLineCount = lineCount;
            std::optional<QStringList> answer = lines; // a copy: the next read answers the same
            co_return answer;
        };
        ops.openLogFile = [this] { ++fileOpenings; };
        ops.core.showSuccess = [this](const QString &message) { notices.append(message); };
        return ops;
    }
};

} // namespace

class tst_LogsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshKeepsOneTimer()
    {
        FakeHost host;
        LogsPageViewModel page(host.operations());
        page.startLogRefresh(3);
        // QPointer turns null when the timer is deleted. The check after the second start runs
        // without an event loop in between, so the old timer has to be gone at once, not by a
        // deferred delete.
        QPointer<QTimer> first = page.logRefreshTimer();
        page.startLogRefresh(3);
        QVERIFY(!first);
        QVERIFY(page.logRefreshTimer() && page.logRefreshTimer()->isActive());
        QCOMPARE(page.logRefreshTimer()->interval(), 3000);
        // The wait lasts up to five seconds by default, longer than the three second interval, so
        // the lines may come from a read at the start or from the first tick.
        QTRY_COMPARE(page.gatewayLogs(), (QStringList{u"first"_s, u"second"_s}));
        QCOMPARE(host.requestedLineCount, LogsPageViewModel::lineCount);
        page.stopLogRefresh();
        QVERIFY(!page.logRefreshTimer());
    }

    void refreshEndsWithTheViewThatStartedIt()
    {
        FakeHost host;
        LogsPageViewModel page(host.operations());
        auto earlier = std::make_unique<QObject>();
        auto current = std::make_unique<QObject>();
        page.startLogRefresh(3, earlier.get());
        page.startLogRefresh(3, current.get());
        earlier.reset(); // a view whose refresh was replaced stops nothing
        QVERIFY(page.logRefreshTimer());
        // The timer is tied to the object passed with the latest start; destroying that object
        // ends the refresh without a call to stopLogRefresh.
        current.reset();
        QVERIFY(!page.logRefreshTimer());
    }

    void readWithoutAServiceKeepsTheShownLines()
    {
        FakeHost host;
        LogsPageViewModel page(host.operations());
        QCoro::waitFor(page.loadGatewayLogs());
        host.lines.reset();
        // Created after the first load, so it counts the signals of the failed read alone. The
        // lines stay the same, yet the signal also reports the change of the loading state.
        QSignalSpy changes(&page, &LogsPageViewModel::gatewayLogsChanged);
        QCoro::waitFor(page.loadGatewayLogs());
        QCOMPARE(page.gatewayLogs(), (QStringList{u"first"_s, u"second"_s}));
        QVERIFY(!page.isLoadingLogs());
        QCOMPARE(changes.size(), 2); // loading, then done
    }

    void exportWritesTheLinesAndTellsIt_data()
    {
        QTest::addColumn<bool>("localFile");
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("written");
        QTest::newRow("file") << true << u"logs.txt"_s << true;
        QTest::newRow("missing folder") << true << u"missing/logs.txt"_s << false;
        QTest::newRow("not a local file") << false << u"logs.txt"_s << false;
    }

    void exportWritesTheLinesAndTellsIt()
    {
        QFETCH(bool, localFile);
        QFETCH(QString, relativePath);
        QFETCH(bool, written);
        FakeHost host;
        LogsPageViewModel page(host.operations());
        QCoro::waitFor(page.loadGatewayLogs());
        QTemporaryDir dir;
        const QString path = dir.filePath(relativePath);
        // For the remote address, path still names a file in the temporary folder, so the check
        // below shows that nothing was written there instead.
        const QUrl target = localFile ? QUrl::fromLocalFile(path) : QUrl(u"https://example.invalid/logs.txt"_s);

        QCOMPARE(page.exportGatewayLogs(target), written);
        // The success notice comes only with a written file; both failing rows leave the list
        // empty and report through the return value.
        QCOMPARE(host.notices.size(), written ? 1 : 0);
        QFile file(path);
        QCOMPARE(file.exists(), written);
        if (written) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), "first\nsecond");
        }
    }

    void openingTheFileGoesToTheHost()
    {
        FakeHost host;
        LogsPageViewModel page(host.operations());
        page.openGatewayLogFile();
        QCOMPARE(host.fileOpenings, 1);
    }
};

QTEST_GUILESS_MAIN(tst_LogsPage)
#include "tst_LogsPage.moc"
