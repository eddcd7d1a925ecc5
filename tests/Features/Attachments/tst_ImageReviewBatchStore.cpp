/*
 * Creates image review batches from attached files and folders and checks what lands on disk: the
 * numbered copies, the manifest with one JSON line per image, the batch.json record and the file
 * of chunk results. The fixture keeps sources and cache in separate temporary folders and turns
 * attachment names into URLs for the store. Most tests create a batch first and then read its
 * files back, partly through the store and partly as raw bytes, because key order, escaping and
 * date format are fixed too. The others cover failures, such as a missing image or a batch folder
 * that is gone.
 */
#include "AttachmentFiles.h"
#include "TestHome.h"

#include "Features/Attachments/Services/ImageReviewBatchStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Attachments in one temporary folder and a store whose batches live in another.
struct StoreFixture
{
    AttachmentFiles files;
    QTemporaryDir cache;
    // Has to come after cache, whose path it takes. Just the root is given, so the other settings
    // keep their defaults, among them the chunk size of 8.
    ImageReviewBatchStore store{{cache.filePath(QStringLiteral("ImageReviewBatches"))}};
    // Not const, so that a test can choose another creation time before it calls create().
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);

    ImageReviewBatch create(const QStringList &attached)
    {
        QList<QUrl> urls;
        for (const QString &name : attached)
            urls << files.url(name);
        const auto batch = store.createBatch(urls, now);
        // The result has two layers: the outer one is empty on an error, the inner one when no
        // image was among the attachments. Error details exist in the first case alone, hence the
        // choice of message. Stopping here lets the tests use the returned batch without a check.
        if (!batch || !*batch)
            qFatal("no batch: %s", batch ? "no image" : qPrintable(batch.error().localizedDescription()));
        return **batch;
    }
    QList<ImageReviewManifestEntry> manifest(const ImageReviewBatch &batch) const
    {
        // A failed load looks like an empty manifest here, so a test that wants the error calls
        // loadManifest itself.
        const auto entries = store.loadManifest(batch);
        return entries ? *entries : QList<ImageReviewManifestEntry>();
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A missing or malformed file gives an empty object, on which the comparisons of the caller
    // then fail.
    static QJsonObject object(const QString &path) { return QJsonDocument::fromJson(read(path)).object(); }
    // The input-relative paths of the copies, in manifest order.
    QStringList copies(const ImageReviewBatch &batch) const
    {
        // The extra 1 drops the slash behind the input directory, so ".../input/0-P/a.png" becomes
        // "0-P/a.png".
        QStringList paths;
        for (const ImageReviewManifestEntry &entry : manifest(batch))
            paths << entry.cachedPath.mid(batch.inputDirectory.size() + 1);
        return paths;
    }
};

} // namespace

class tst_ImageReviewBatchStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderOfSeventeenImagesAndAPdf()
    {
        StoreFixture f;
        // Two-digit names make path order equal number order; unpadded, 10 would sort before 2.
        // The content is the number itself, so files 0 to 9 are one byte long and 10 to 16 two.
        for (int i = 0; i < 17; ++i)
            f.files.write(QStringLiteral("Shots/%1.png").arg(i, 2, 10, QLatin1Char('0')), QByteArray::number(i));
        f.files.write("Shots/spec.pdf");
        f.files.write("Loose.pdf");

        const ImageReviewBatch batch = f.create({"Shots", "Loose.pdf"});

        QCOMPARE(batch.imageCount, 17);
        // 17 images at 8 per chunk fill two chunks and leave one image for a third.
        QCOMPARE(batch.chunkCount, 3);
        QCOMPARE(batch.chunkSize, 8);
        // The sources are the attachments as given, so a folder stays one entry and the PDF is
        // listed although it adds no image.
        QCOMPARE(batch.sourcePaths, (QStringList{f.files.path("Shots"), f.files.path("Loose.pdf")}));
        const QList<ImageReviewManifestEntry> entries = f.manifest(batch);
        QCOMPARE(entries.size(), 17);
        QList<int> chunks;
        for (const ImageReviewManifestEntry &entry : entries)
            chunks << entry.chunkIndex;
        QCOMPARE(chunks, (QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
        // The number in front counts through the whole batch and does not start again with each
        // chunk, as the 16 of the last copy shows.
        QCOMPARE(f.copies(batch).first(), QStringLiteral("0-Shots/00.png"));
        QCOMPARE(f.copies(batch).last(), QStringLiteral("16-Shots/16.png"));
        // Ten files of one byte and seven of two make 24.
        QCOMPARE(batch.totalBytes, qint64(10 * 1 + 7 * 2));
        QCOMPARE(batch.rootDirectory, QDir(f.store.configuration().rootDirectory).filePath(batch.id));
    }

    void entryOfADirectlyAttachedImage()
    {
        StoreFixture f;
        const QString image = f.files.write("Desktop/x.png", "pixels");
        const ImageReviewBatch batch = f.create({"Desktop/x.png"});
        const ImageReviewManifestEntry entry = f.manifest(batch).first();

        // An image attached by itself takes its parent folder as the root, which gives the copy
        // its folder name and the entry its person. The relative path starts below that folder and
        // is just the file name.
        QCOMPARE(entry.cachedPath, QDir(batch.inputDirectory).filePath("0-Desktop/x.png"));
        QCOMPARE(StoreFixture::read(entry.cachedPath), QByteArray("pixels"));
        QCOMPARE(entry.relativePath, QStringLiteral("x.png"));
        QCOMPARE(entry.person, QStringLiteral("Desktop"));
        QCOMPARE(entry.originalPath, image);
        QCOMPARE(entry.fileName, QStringLiteral("x.png"));
        QCOMPARE(entry.byteSize, qint64(6));
        QCOMPARE(entry.status, QStringLiteral("pending"));
        QCOMPARE(entry.batchId, batch.id);
        // The hash is taken over the content, here the six bytes of "pixels".
        QCOMPARE(entry.sha256,
                 QString::fromLatin1(QCryptographicHash::hash("pixels", QCryptographicHash::Sha256).toHex()));
    }

    void copiesAreNamedAndOrdered_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<QStringList>("persons");
        // The person is the first folder below the attached root, however deep the file lies, so
        // Review/Alice/a/b/3.jpg belongs to Alice. A file directly in the root gets the root's
        // name.
        QTest::newRow("persons below the root")
            << QStringList{"Review/Alice/1.jpg", "Review/2.jpg", "Review/Alice/a/b/3.jpg"} << QStringList{"Review"}
            << QStringList{"0-Review/2.jpg", "1-Review/Alice/1.jpg", "2-Review/Alice/a/b/3.jpg"}
            << QStringList{"Review", "Alice", "Alice"};
        // The same file arrives once by itself and once through its folder. Both stay, and the
        // number in front keeps the two copies from sharing a path.
        QTest::newRow("a duplicate is kept")
            << QStringList{"Pics/a.png"} << QStringList{"Pics/a.png", "Pics"}
            << QStringList{"0-Pics/a.png", "1-Pics/a.png"} << QStringList{"Pics", "Pics"};
        QTest::newRow("same name in two folders")
            << QStringList{"One/a.png", "Two/a.png"} << QStringList{"Two", "One"}
            << QStringList{"0-One/a.png", "1-Two/a.png"} << QStringList{"One", "Two"};
        // Nothing of this name is left for the folder of the copy, so "source" takes its place.
        // The person keeps the name unchanged.
        QTest::newRow("punctuation-only root") << QStringList{"(!)/a.png"} << QStringList{"(!)"}
                                               << QStringList{"0-source/a.png"} << QStringList{"(!)"};
        QTest::newRow("sorted by path, not by attachment")
            << QStringList{"b/x.png", "a/y.png"} << QStringList{"b/x.png", "a/y.png"}
            << QStringList{"0-a/y.png", "1-b/x.png"} << QStringList{"a", "b"};
        // "B" is 0x42 and "a" is 0x61, so B.png comes before a.png. A sort that ignores case or
        // follows the locale would number the copies differently.
        QTest::newRow("code-unit order: upper case first")
            << QStringList{"P/b.png", "P/B.png", "P/a.png"} << QStringList{"P"}
            << QStringList{"0-P/B.png", "1-P/a.png", "2-P/b.png"} << QStringList{"P", "P", "P"};
        // A hidden file and a file in a hidden folder are both left out, as are .heic and .tiff.
        // The extension is matched without regard to case, so F.JPG is in.
        QTest::newRow("hidden files and other types skipped")
            << QStringList{"P/a.png", "P/.b.png", "P/.h/c.png", "P/d.heic", "P/e.tiff", "P/F.JPG"} << QStringList{"P"}
            << QStringList{"0-P/F.JPG", "1-P/a.png"} << QStringList{"P", "P"};
    }
    void copiesAreNamedAndOrdered()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, attached);
        QFETCH(QStringList, copies);
        QFETCH(QStringList, persons);
        StoreFixture f;
        for (const QString &file : files)
            f.files.write(file);
        const ImageReviewBatch batch = f.create(attached);
        QCOMPARE(f.copies(batch), copies);
        // Persons are collected in manifest order, like the copies above, so both lists describe
        // the same image at the same index.
        QStringList found;
        for (const ImageReviewManifestEntry &entry : f.manifest(batch))
            found << entry.person;
        QCOMPARE(found, persons);
    }

    void noImageCreatesNothing()
    {
        StoreFixture f;
        f.files.write("a.pdf");
        const auto batch = f.store.createBatch({f.files.url("a.pdf")}, f.now);
        QVERIFY(batch);
        // No image is not an error: the call succeeds with an empty value, and not even the cache
        // root is created.
        QVERIFY(!*batch);
        QVERIFY(!QFileInfo::exists(f.store.configuration().rootDirectory));
    }

    void missingImageFailsAndKeepsWhatWasWritten()
    {
        StoreFixture f;
        f.files.write("a.png");
        // The missing file sorts behind a.png, so the first copy is already written when the
        // second one fails.
        const auto batch = f.store.createBatch({f.files.url("a.png"), f.files.url("z-gone.png")}, f.now);
        QVERIFY(!batch);
        QCOMPARE(batch.error().kind, ImageReviewFileError::Kind::read);
        QCOMPARE(batch.error().path, f.files.path("z-gone.png"));
        // The failed call returns no batch and so no id. The folder has to be found by listing the
        // root.
        const QStringList folders = QDir(f.store.configuration().rootDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        const QDir folder(QDir(f.store.configuration().rootDirectory).filePath(folders.first()));
        // a.png lies directly in the temporary folder, so that folder's name becomes part of the
        // copy's path.
        QVERIFY(folder.exists("input/0-" + QFileInfo(f.files.dir.path()).fileName() + "/a.png"));
        // Both files are written after the copies, so a batch that broke off while copying has
        // neither.
        QVERIFY(!folder.exists("manifest.jsonl"));
        QVERIFY(!folder.exists("batch.json"));
    }

    void manifestLinesAreCompactSortedAndEscaped()
    {
        StoreFixture f;
        f.files.write("P/a.png");
        f.files.write("P/b.png");
        const ImageReviewBatch batch = f.create({"P"});
        const QByteArray text = StoreFixture::read(batch.manifestPath);

        QVERIFY(text.endsWith("\"}\n"));
        // Without the final newline cut off, the split would yield a third, empty line.
        const QList<QByteArray> lines = text.chopped(1).split('\n');
        QCOMPARE(lines.size(), 2);
        // The start of the line fixes key order, the lack of spaces and the escaped slash all at
        // once. The 7 is the length of the content that write() uses by default.
        QVERIFY(lines[0].startsWith("{\"batchId\":\"" + batch.id.toUtf8() + "\",\"byteSize\":7,\"cachedPath\":\"\\/"));
        QVERIFY(!lines[0].contains(QByteArray("\"/")));
        // QJsonObject returns its keys sorted whatever the text looks like, so this list pins
        // which keys exist.
        const QStringList keys = QJsonDocument::fromJson(lines[0]).object().keys();
        QCOMPARE(keys, (QStringList{"batchId", "byteSize", "cachedPath", "chunkIndex", "fileName", "originalPath",
                                    "person", "relativePath", "sha256", "status"}));
    }

    void manifestSkipsBlankLinesAndRefusesBadOnes()
    {
        StoreFixture f;
        f.files.write("P/a.png");
        f.files.write("P/b.png");
        const ImageReviewBatch batch = f.create({"P"});
        // The two good lines are put back unchanged between empty lines and lines of spaces or a
        // tab, which must not count as entries.
        const QList<QByteArray> lines = StoreFixture::read(batch.manifestPath).split('\n');
        QFile::remove(batch.manifestPath);
        QFile out(batch.manifestPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("\n   \n" + lines[0] + "\n\t\n" + lines[1] + "\n\n");
        out.close();
        QCOMPARE(f.manifest(batch).size(), 2);

        QVERIFY(out.open(QIODevice::Append));
        // Valid JSON, but nearly all fields are absent. One such line fails the whole load, so a
        // caller does not get a shortened manifest.
        out.write("{\"batchId\":\"x\"}\n");
        out.close();
        const auto broken = f.store.loadManifest(batch);
        QVERIFY(!broken);
        QCOMPARE(broken.error().kind, ImageReviewFileError::Kind::decode);
    }

    void batchJsonHasSortedKeysAndWholeSecondDates()
    {
        StoreFixture f;
        f.files.write("P/a.png");
        // The 750 milliseconds must be gone from the stored time. It is set before create(), which
        // passes it on as the creation time.
        f.now = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 750), Qt::UTC);
        const ImageReviewBatch batch = f.create({"P"});
        const QByteArray text = StoreFixture::read(batch.batchMetadataPath);

        // The blank after the colon belongs to the indented layout of this file; the manifest
        // lines have none.
        QVERIFY(text.contains("\"createdAt\": \"2026-03-01T09:30:00Z\""));
        QVERIFY(text.contains("\"status\": \"pending\""));
        // The key is left out as long as there is no completion time, rather than written as null.
        QVERIFY(!text.contains("completedAt"));
        QVERIFY(text.contains("\\/ImageReviewBatches\\/" + batch.id.toUtf8() + "\\/input\""));
        const QStringList order{"chunkCount", "chunkSize", "createdAt", "id", "imageCount", "inputDirectory",
                                "manifestPath", "reportPath", "resultsPath", "reviewResultsPath", "sourcePaths",
                                "status", "totalBytes"};
        // indexOf gives -1 for a missing key, and that is not greater than any earlier position,
        // so an absent key fails the loop just like a misplaced one.
        qsizetype previous = -1;
        for (const QString &key : order) {
            // The quotes and the colon are part of the search, so "id" is not found inside a
            // longer key.
            const qsizetype at = text.indexOf("\"" + key.toUtf8() + "\":");
            QVERIFY2(at > previous, qPrintable(key));
            previous = at;
        }
        const auto metadata = ImageReviewBatchMetadata::fromJson(StoreFixture::object(batch.batchMetadataPath));
        QVERIFY(metadata);
        QCOMPARE(metadata->inputDirectory, batch.inputDirectory);
        QCOMPARE(metadata->sourcePaths, batch.sourcePaths);
    }

    void metadataRewritesKeepBothTimes()
    {
        StoreFixture f;
        f.files.write("P/a.png");
        const ImageReviewBatch batch = f.create({"P"});
        const QDateTime later = f.now.addSecs(3600);
        const QDateTime done = f.now.addSecs(7200);

        // The last argument is a creation time for the case that none can be read from the file.
        // Here the file is intact, so 09:30 stays and later is ignored.
        QVERIFY(f.store.writeMetadata(batch, ImageReviewBatchStatus::completed, done, later));
        // An absent completion time means that the stored one is kept. The status goes back to
        // running while done, 09:30 plus 7200 seconds, stays as 11:30.
        QVERIFY(f.store.writeMetadata(batch, ImageReviewBatchStatus::running, std::nullopt, later.addSecs(60)));

        const QJsonObject object = StoreFixture::object(batch.batchMetadataPath);
        QCOMPARE(object.value("status").toString(), QStringLiteral("running"));
        QCOMPARE(object.value("createdAt").toString(), QStringLiteral("2026-03-01T09:30:00Z"));
        QCOMPARE(object.value("completedAt").toString(), QStringLiteral("2026-03-01T11:30:00Z"));
    }

    void unreadableMetadataIsWrittenAnew()
    {
        StoreFixture f;
        f.files.write("P/a.png");
        const ImageReviewBatch batch = f.create({"P"});
        QFile::remove(batch.batchMetadataPath);
        QFile out(batch.batchMetadataPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Well-formed JSON that does not decode as batch metadata, so there is no earlier creation
        // time to keep.
        out.write("{\"status\": \"paused\"}");
        out.close();
        const QDateTime created = f.now.addDays(1);

        // The call must succeed in spite of the damaged file. The creation time is now the one
        // passed in, a day after the original, and no completion time appears.
        QVERIFY(f.store.writeMetadata(batch, ImageReviewBatchStatus::failed, std::nullopt, created));

        const QJsonObject object = StoreFixture::object(batch.batchMetadataPath);
        QCOMPARE(object.value("createdAt").toString(), QStringLiteral("2026-03-02T09:30:00Z"));
        QVERIFY(!object.contains("completedAt"));
        QCOMPARE(object.value("status").toString(), QStringLiteral("failed"));
    }

    void resultsAreAppendedAfterTheFirstWrite()
    {
        StoreFixture f;
        f.files.write("P/a.png");
        const ImageReviewBatch batch = f.create({"P"});
        // Creating a batch does not create the results file; the first append does.
        QVERIFY(!QFileInfo::exists(batch.resultsPath));

        // This answer looks like JSON but is stored as a plain string, with its quotes and slash
        // escaped, so any text a model returns can be recorded.
        QVERIFY(f.store.appendChunkResult(batch, 0, "completed", "{\"results\":[]} a/b", f.now));
        // The second result for chunk 0 is added behind the first instead of replacing it. Its
        // line break is escaped, which keeps one record on one line.
        QVERIFY(f.store.appendChunkResult(batch, 0, "failed", "line\nbreak", f.now.addSecs(1)));

        const QByteArray text = StoreFixture::read(batch.resultsPath);
        const QList<QByteArray> lines = text.chopped(1).split('\n');
        QVERIFY(text.endsWith('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], "{\"batchId\":\"" + batch.id.toUtf8()
                               + "\",\"chunkIndex\":0,\"recordedAt\":\"2026-03-01T09:30:00Z\","
                                 "\"responseText\":\"{\\\"results\\\":[]} a\\/b\",\"status\":\"completed\"}");
        QCOMPARE(QJsonDocument::fromJson(lines[1]).object().value("responseText").toString(),
                 QStringLiteral("line\nbreak"));
    }

    void resultsOfAGoneBatchFail()
    {
        StoreFixture f;
        f.files.write("P/a.png");
        const ImageReviewBatch batch = f.create({"P"});
        // Shows that appending works as long as the folder exists, so the failure below comes from
        // its removal.
        QVERIFY(f.store.appendChunkResult(batch, 0, "completed", "x"));
        QVERIFY(QDir(batch.rootDirectory).removeRecursively());
        // Appending must not bring the deleted batch folder back to life; it reports the failure
        // instead.
        QVERIFY(!f.store.appendChunkResult(batch, 1, "completed", "y"));
    }

    void defaultRootIsInTheHomeFolder()
    {
        // Has to exist before the default root is asked for, because the expected path lies in
        // this home folder. Asking for it must not create it.
        TestHome home;
        QCOMPARE(ImageReviewBatchStore::defaultRootDirectory(),
                 home.filePath(".local/share/Quorvax/ImageReviewBatches"));
        QVERIFY(!QFileInfo::exists(ImageReviewBatchStore::defaultRootDirectory()));
    }
};

QTEST_GUILESS_MAIN(tst_ImageReviewBatchStore)
#include "tst_ImageReviewBatchStore.moc"
