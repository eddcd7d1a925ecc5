/*
 * Checks how gateway log lines are classed by level, listed, searched and written to a text file.
 * A list model holds the lines and a proxy over it keeps those that contain the search text, so
 * the filter test feeds the source model and reads its results through the proxy. Model testers
 * watch both while rows come and go, turning a broken row signal into a test failure. The export
 * tests need no model: they pass plain strings to the writer and read the file back from a
 * temporary folder.
 */
#include "Features/Status/Models/GatewayLogExport.h"
#include "Features/Status/Models/GatewayLogLevel.h"
#include "Features/Status/ViewModels/GatewayLogListModel.h"
#include "Features/Status/ViewModels/GatewayLogListProxyModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Takes the base model type, so the same helper reads the source list and the filtered proxy. An
// empty model gives an empty list.
QStringList shownLines(const QAbstractItemModel &model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row)
        lines.append(model.index(row, 0).data(GatewayLogListModel::TextRole).toString());
    return lines;
}
} // namespace

class tst_GatewayLogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineLevel_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<GatewayLogLevel::Level>("level");
        // The more severe word wins wherever it stands: this line also holds "info", and the next
        // row is an error although INFO comes first.
        QTest::newRow("warn before info") << u"Warning: info follows"_s << GatewayLogLevel::Level::Warning;
        QTest::newRow("error before info") << u"INFO request error"_s << GatewayLogLevel::Level::Error;
        // Words match as parts of longer ones, so "errors" counts as error and, below,
        // "information" as info. Letter case doesn't matter either.
        QTest::newRow("errors") << u"2 errors seen"_s << GatewayLogLevel::Level::Error;
        QTest::newRow("fatal") << u"FATAL: out of memory"_s << GatewayLogLevel::Level::Error;
        QTest::newRow("information") << u"more information"_s << GatewayLogLevel::Level::Info;
        // Messages about the log itself hold none of the level words and stay plain, even when
        // they tell of a failure.
        QTest::newRow("missing file") << u"Log file not found: /home/u/.orvane/logs/gateway.log"_s
                                      << GatewayLogLevel::Level::Plain;
        QTest::newRow("failed read") << u"Failed to read logs"_s << GatewayLogLevel::Level::Plain;
    }

    void lineLevel()
    {
        QFETCH(QString, line);
        QFETCH(GatewayLogLevel::Level, level);
        QCOMPARE(GatewayLogLevel::levelOf(line), level);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{u"gateway ready"_s, u"Gateway stopped"_s, u"tick"_s};
        QTest::newRow("empty keeps all") << QString() << all;
        QTest::newRow("capitals find lower case") << u"GATEWAY"_s << QStringList{all[0], all[1]};
        // The search text isn't trimmed: a single space keeps the two lines that contain one and
        // drops "tick".
        QTest::newRow("one space is a filter") << u" "_s << QStringList{all[0], all[1]};
        QTest::newRow("no match") << u"xyz"_s << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        GatewayLogListModel lines;
        GatewayLogListProxyModel visible;
        // Attached before the source model is set, so the tester also sees the proxy's reset, the
        // inserted rows and the filtering that follow.
        QAbstractItemModelTester tester(&visible, QAbstractItemModelTester::FailureReportingMode::QtTest);
        visible.setSourceModel(&lines);
        lines.setLines({u"gateway ready"_s, u"Gateway stopped"_s, u"tick"_s});
        visible.setSearchText(search);
        QCOMPARE(shownLines(visible), shown);
        QCOMPARE(visible.count(), shown.size());
    }

    // Rows are positions: changed texts change in place, rows come and go at the end.
    void newLinesChangeRowsByPosition()
    {
        GatewayLogListModel lines;
        QAbstractItemModelTester tester(&lines, QAbstractItemModelTester::FailureReportingMode::QtTest);
        int inserted = 0;
        int removed = 0;
        int changed = 0;
        // Signal ranges include both ends, hence the + 1. Counting rows rather than signals gives
        // the same result whether the model reports them singly or in one batch.
        connect(&lines, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
        connect(&lines, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) { removed += last - first + 1; });
        connect(&lines, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) { changed += to.row() - from.row() + 1; });

        lines.setLines({u"a"_s, u"b"_s});
        QCOMPARE(inserted, 2);
        lines.setLines({u"b"_s, u"c"_s, u"d"_s});
        // Row 0 goes from a to b and row 1 from b to c, so two rows change and only d is inserted.
        // That b was already listed one row lower makes no difference.
        QCOMPARE(changed, 2);
        QCOMPARE(inserted, 3);
        lines.setLines({u"b"_s});
        QCOMPARE(removed, 2);
        QCOMPARE(shownLines(lines), QStringList{u"b"_s});
        // A line without a level word still answers LevelRole, with Plain rather than an invalid
        // value.
        QCOMPARE(lines.index(0).data(GatewayLogListModel::LevelRole).value<GatewayLogLevel::Level>(),
                 GatewayLogLevel::Level::Plain);
    }

    void exportFileNameKeepsTheFraction_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("name");
        // The name holds seconds with the milliseconds as a fraction: 250 ms becomes .25 without
        // its trailing zero, 1 ms keeps its leading zeros as .001, and a whole second still shows
        // .0.
        QTest::newRow("fraction") << qint64(1700000000250) << u"orvane-gateway-logs-1700000000.25.txt"_s;
        QTest::newRow("millisecond") << qint64(1700000000001) << u"orvane-gateway-logs-1700000000.001.txt"_s;
        QTest::newRow("whole second") << qint64(1700000000000) << u"orvane-gateway-logs-1700000000.0.txt"_s;
    }

    void exportFileNameKeepsTheFraction()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, name);
        QCOMPARE(GatewayLogExport::suggestedFileName(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC)), name);
    }

    void exportWritesEveryLineWithoutATrailingBreak()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"logs.txt"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older, longer export that must go");
        old.close();
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines.append(u"line %1 日志"_s.arg(i));

        QVERIFY(GatewayLogExport::write(lines, path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        // Breaks stand between lines only, so 200 lines give 199. The comparison below decodes the
        // file as UTF-8, which the non-ASCII text in each line depends on.
        QCOMPARE(content.count('\n'), 199);
        QCOMPARE(QString::fromUtf8(content), lines.join(u'\n'));
    }

    void exportToAFolderThatIsMissingFails()
    {
        QTemporaryDir dir;
        QVERIFY(!GatewayLogExport::write({u"x"_s}, dir.filePath(u"missing/logs.txt"_s)));
    }
};

QTEST_GUILESS_MAIN(tst_GatewayLogs)
#include "tst_GatewayLogs.moc"
