/*
 * Runs the image cache cleanup over batch folders written by hand and checks what it deletes and
 * what it reports. A fixture writes a batch.json and one copy of known size per batch, so a test
 * can state the expected number of removed folders and freed bytes exactly. One group of tests
 * concerns removal by age, another removal by total size, and the rest cover entries, paths and
 * links that must survive. The current time is passed in, so nothing depends on the real clock.
 */
#include "Features/Attachments/Services/ImageReviewBatchStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed moment in UTC makes ages exact to the second, which the test of the 30-day limit needs.
const QDateTime now = QDateTime(QDate(2026, 4, 1), QTime(12, 0), Qt::UTC);

// A cache root with batch folders written by hand.
struct CacheFixture
{
    // Has to be declared before root, whose initializer asks it for a path. The root itself is not
    // created until a batch or file is written below it.
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("ImageReviewBatches"));
    // Holds files that cleanup must not reach. It is a separate folder, so nothing in it lies
    // below the cache root.
    QTemporaryDir outside;

    ImageReviewBatchStore store(qint64 maxCacheBytes = 10LL * 1024 * 1024 * 1024) const
    {
        // The 30 is the age limit in days that the age tests count on. The default size limit, 10
        // GiB, is far above what the fixtures write, so a test that leaves it alone sees the age
        // rule at work by itself.
        return ImageReviewBatchStore({root, 8, 30, maxCacheBytes});
    }
    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    // A batch folder with `bytes` of copies in its input folder.
    QString batch(const QString &name, ImageReviewBatchStatus status, const QDateTime &createdAt,
                  const std::optional<QDateTime> &completedAt, qint64 bytes = 100,
                  const QString &inputDirectory = {}) const
    {
        // The returned path is the folder that really holds the copy, even when the metadata names
        // another input directory. A test can so tell which of the two was removed.
        const QString folder = QDir(root).filePath(name);
        ImageReviewBatchMetadata metadata;
        metadata.id = name;
        metadata.status = status;
        metadata.createdAt = createdAt;
        metadata.completedAt = completedAt;
        metadata.inputDirectory = inputDirectory.isEmpty() ? folder + QStringLiteral("/input") : inputDirectory;
        write(folder + QStringLiteral("/batch.json"), QJsonDocument(metadata.toJson()).toJson());
        // The copy is exactly `bytes` long, and the expected totals below are built from that. The
        // size of batch.json is not part of them.
        write(folder + QStringLiteral("/input/0-x/a.png"), QByteArray(bytes, 'x'));
        return folder + QStringLiteral("/input");
    }
    QString completed(const QString &name, const QDateTime &at, qint64 bytes = 100) const
    {
        return batch(name, ImageReviewBatchStatus::completed, at.addSecs(-60), at, bytes);
    }
};

} // namespace

class tst_ImageCacheCleanup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noCacheRootIsNothingToDo()
    {
        CacheFixture f;
        const auto summary = f.store().cleanupImageCache(now);
        QVERIFY(summary);
        // A missing root is a success with zero counts, and cleanup must not create the folder on
        // the way.
        QCOMPARE(*summary, ImageReviewCleanupSummary{});
        QVERIFY(!QFileInfo::exists(f.root));
    }

    void agePass_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("hasCompletion");
        QTest::addColumn<bool>("removed");
        const int completed = int(ImageReviewBatchStatus::completed);
        // Has to be qint64, because the values of a row must have the type of their column.
        const qint64 day = 24 * 60 * 60;
        // The limit is inclusive: 30 * 86400 = 2592000 seconds is old enough, while 2588400, one
        // hour less, is not.
        QTest::newRow("exactly 30 days") << completed << 30 * day << true << true;
        QTest::newRow("29 days 23 hours") << completed << 30 * day - 3600 << true << false;
        // Without a completion time the creation time stands in for it, so such a batch does not
        // stay forever.
        QTest::newRow("no completion: aged from creation") << completed << 30 * day << false << true;
        // This row and the three below are ten times past the limit, so it is the status alone
        // that keeps their copies.
        QTest::newRow("failed") << int(ImageReviewBatchStatus::failed) << 300 * day << true << false;
        QTest::newRow("cancelled") << int(ImageReviewBatchStatus::cancelled) << 300 * day << true << false;
        QTest::newRow("pending") << int(ImageReviewBatchStatus::pending) << 300 * day << false << false;
        QTest::newRow("running") << int(ImageReviewBatchStatus::running) << 300 * day << false << false;
    }
    void agePass()
    {
        QFETCH(int, status);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, hasCompletion);
        QFETCH(bool, removed);
        CacheFixture f;
        const QDateTime at = now.addSecs(-ageSeconds);
        const QString input = f.batch("b", ImageReviewBatchStatus(status), at,
                                      hasCompletion ? std::optional(at) : std::nullopt);
        const auto summary = f.store().cleanupImageCache(now);
        QVERIFY(summary);
        QCOMPARE(*summary, (removed ? ImageReviewCleanupSummary{1, 100} : ImageReviewCleanupSummary{}));
        QCOMPARE(QFileInfo::exists(input), !removed);
        // The record stays in every row, because removal takes the input folder and leaves the
        // rest of the batch.
        QVERIFY(QFileInfo::exists(f.root + "/b/batch.json"));
    }

    void sizePassRemovesOldestFirstUntilUnderTheLimit()
    {
        CacheFixture f;
        // Written out of age order, so the order of creation on disk can't pass for the order of
        // completion.
        const QString second = f.completed("b-second", now.addDays(-2), 10000);
        const QString first = f.completed("a-first", now.addDays(-3), 10000);
        const QString third = f.completed("c-third", now.addDays(-1), 10000);
        const QString failed = f.batch("d-failed", ImageReviewBatchStatus::failed, now.addDays(-9), now.addDays(-9), 10000);

        // The four batches hold 40000 bytes against a limit of 25000. Removing a-first leaves
        // 30000, removing b-second leaves 20000, and there it stops, so c-third survives. The
        // failed batch counts towards the total but can't be removed, although it is the oldest;
        // without its bytes one removal would have been enough.
        const auto summary = f.store(25000).cleanupImageCache(now);

        QVERIFY(summary);
        QCOMPARE(*summary, (ImageReviewCleanupSummary{2, 20000}));
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(QFileInfo::exists(third));
        QVERIFY(QFileInfo::exists(failed));
    }

    void overTheLimitWithOnlyFailedCopiesRemovesNothing()
    {
        CacheFixture f;
        const QString failed = f.batch("f", ImageReviewBatchStatus::failed, now, now, 5000);
        // 5000 bytes are over the limit of 10, but there is no batch that may go. That is still a
        // success, not an error.
        const auto summary = f.store(10).cleanupImageCache(now);
        QVERIFY(summary);
        QCOMPARE(*summary, ImageReviewCleanupSummary{});
        QVERIFY(QFileInfo::exists(failed));
    }

    void otherEntriesAreLeftAlone()
    {
        CacheFixture f;
        const QDateTime old = now.addDays(-90);
        // Completed and 90 days old, so only the leading dot of its name spares it.
        const QString hidden = f.completed(".hidden", old);
        CacheFixture::write(f.root + "/plain.txt", "x");
        CacheFixture::write(f.root + "/no-metadata/input/a.png", "x");
        // A batch whose metadata can't be parsed is skipped with its copies kept, and the cleanup
        // as a whole still succeeds.
        CacheFixture::write(f.root + "/broken/batch.json", "{not json");
        CacheFixture::write(f.root + "/broken/input/a.png", "x");

        // With a limit of one byte the size pass looks for things to remove as well, so these
        // entries have to withstand both passes.
        const auto summary = f.store(1).cleanupImageCache(now);

        QVERIFY(summary);
        QCOMPARE(*summary, ImageReviewCleanupSummary{});
        QVERIFY(QFileInfo::exists(hidden));
        QVERIFY(QFileInfo::exists(f.root + "/plain.txt"));
        QVERIFY(QFileInfo::exists(f.root + "/no-metadata/input/a.png"));
        QVERIFY(QFileInfo::exists(f.root + "/broken/input/a.png"));
    }

    void onlyTheBatchsOwnInputFolderIsRemoved()
    {
        CacheFixture f;
        const QString precious = f.outside.filePath("precious/keep.txt");
        CacheFixture::write(precious, "mine");
        const QDateTime old = now.addDays(-90);
        // The metadata names a folder outside the cache as its input directory. Cleanup must not
        // follow it: the batch's own input folder goes, with its 100 bytes counted, and the named
        // folder stays.
        const QString input = f.batch("b", ImageReviewBatchStatus::completed, old, old, 100,
                                      f.outside.filePath("precious"));

        const auto summary = f.store().cleanupImageCache(now);

        QVERIFY(summary);
        QCOMPARE(*summary, (ImageReviewCleanupSummary{1, 100}));
        QVERIFY(!QFileInfo::exists(input));
        QVERIFY(QFileInfo::exists(precious));
    }

    void linksAreRemovedNotFollowed()
    {
        CacheFixture f;
        const QString precious = f.outside.filePath("precious/keep.txt");
        CacheFixture::write(precious, "mine");
        const QDateTime old = now.addDays(-90);
        const QString input = f.completed("b", old);
        // Links are tried in two places: inside a real input folder, and further down as the input
        // folder itself.
        QVERIFY(QFile::link(f.outside.filePath("precious"), input + "/linked-folder"));
        QVERIFY(QFile::link(precious, input + "/linked-file"));
        const QString linkedInput = f.completed("c", old);
        // The real folder has to go first, as a link can't be created where something already
        // exists.
        QVERIFY(QDir(linkedInput).removeRecursively());
        QVERIFY(QFile::link(f.outside.filePath("precious"), linkedInput));

        const auto summary = f.store().cleanupImageCache(now);

        QVERIFY(summary);
        QCOMPARE(summary->removedFolders, 2);
        QVERIFY(!QFileInfo::exists(input));
        // Asks about the link itself. exists() would follow it and also be false for a leftover
        // link whose target had been deleted.
        QVERIFY(!QFileInfo(linkedInput).isSymLink());
        QVERIFY(QFileInfo::exists(precious));
    }
};

QTEST_GUILESS_MAIN(tst_ImageCacheCleanup)
#include "tst_ImageCacheCleanup.moc"
