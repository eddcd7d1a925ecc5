/*
 * Pins down the planning rules of ImageReviewBatchStore without running a batch: which messages
 * become one, which files a folder yields, and how ids, prompts and names are spelled. Most tests
 * are tables whose rows feed one static helper and compare its result. Two of them build real
 * files in a temporary fixture, because the candidate check and the folder walk look at the disk;
 * the others work on strings and plain structs.
 */
#include "AttachmentFiles.h"

#include "Features/Attachments/Services/ImageReviewBatchStore.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Counts from 1, so a count of 3 gives p1.png, p2.png and p3.png for "p%1.png". The same list
// serves as files and as attachments, which keeps the two in step.
QStringList numbered(const QString &pattern, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << pattern.arg(i);
    return names;
}

} // namespace

class tst_ImageReviewPlanning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Read together, the rows show what tips a message into a batch: more than eight images, a
    // review word in the text, an agent named for images, or a folder with at least two images and
    // no other visible file. Neutral texts such as "hi" keep the word rule out of rows that test
    // something else.
    void candidate_data()
    {
        QTest::addColumn<QStringList>("files");       // made below the fixture folder
        QTest::addColumn<QStringList>("attachments"); // attached, relative to it
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("agent"); // empty: none
        QTest::addColumn<bool>("batch");
        const QStringList nine = numbered(QStringLiteral("p%1.png"), 9);
        const QStringList eight = numbered(QStringLiteral("p%1.png"), 8);
        const QStringList two = {"Pics/a.png", "Pics/b.jpg"};

        // Both the text and the agent would qualify here, so the false can come only from the
        // empty attachment list.
        QTest::newRow("no attachments") << QStringList() << QStringList() << "review these" << "image" << false;
        QTest::newRow("one image, a greeting") << QStringList{"a.png"} << QStringList{"a.png"} << "hello" << "main" << false;
        QTest::newRow("nine images") << nine << nine << "hello" << "main" << true;
        // Eight is the largest count that stays an ordinary message; the row above and the row
        // below change only the count or the text.
        QTest::newRow("eight images") << eight << eight << "hello" << "main" << false;
        QTest::newRow("eight images to review") << eight << eight << "Please REVIEW the photos" << "main" << true;
        // The word is found as a substring, so "preview" counts because it contains "review".
        QTest::newRow("preview holds review") << QStringList{"a.png"} << QStringList{"a.png"} << "show a preview"
                                              << "main" << true;
        QTest::newRow("Chinese inspection word") << QStringList{"a.png"} << QStringList{"a.png"} << "帮我检查一下"
                                                 << "main" << true;
        QTest::newRow("image agent") << QStringList{"a.png"} << QStringList{"a.png"} << "hi" << "Image-Checker" << true;
        QTest::newRow("folder of two images") << two << QStringList{"Pics"} << "hi" << "main" << true;
        // One visible file that is not an image disqualifies the folder, although its two images
        // would be enough without it.
        QTest::newRow("folder with a text file") << (two + QStringList{"Pics/notes.txt"}) << QStringList{"Pics"} << "hi"
                                                 << "main" << false;
        QTest::newRow("folder of one image") << QStringList{"Pics/a.png"} << QStringList{"Pics"} << "hi" << "main"
                                             << false;
        // Unlike notes.txt above, a dot file is passed over before the folder is judged, so it
        // does not spoil the result.
        QTest::newRow("hidden file skipped") << (two + QStringList{"Pics/.DS_Store"}) << QStringList{"Pics"} << "hi"
                                             << "main" << true;
        QTest::newRow("hidden folder not entered") << (two + QStringList{"Pics/.cache/x.txt"}) << QStringList{"Pics"}
                                                   << "hi" << "main" << true;
        QTest::newRow("upper-case extension counts") << numbered(QStringLiteral("IMG_%1.JPG"), 9)
                                                     << numbered(QStringLiteral("IMG_%1.JPG"), 9) << "hi" << "main" << true;
        // The text does ask for a review, so the false comes from the extension not being a
        // supported one.
        QTest::newRow("heic is no image") << QStringList{"a.heic"} << QStringList{"a.heic"} << "review" << "main"
                                          << false;
        // No file is written for this row: a path that does not exist is still judged by its
        // extension, and "audit" is one of the review words.
        QTest::newRow("missing image counted by its name") << QStringList() << QStringList{"gone.png"} << "audit"
                                                           << "main" << true;
        QTest::newRow("no agent") << QStringList{"a.png"} << QStringList{"a.png"} << "hi" << "" << false;
    }
    void candidate()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, attachments);
        QFETCH(QString, text);
        QFETCH(QString, agent);
        QFETCH(bool, batch);
        AttachmentFiles fixture;
        for (const QString &file : files)
            fixture.write(file);
        QList<QUrl> urls;
        for (const QString &attachment : attachments)
            urls << fixture.url(attachment);
        // The table cannot hold a missing agent, so an empty string stands for it and becomes
        // nullopt, which is a different input from an empty id.
        const auto agentId = agent.isEmpty() ? std::nullopt : std::optional(agent);
        QCOMPARE(ImageReviewBatchStore::isImageReviewBatchCandidate(urls, text, agentId), batch);
    }

    // The fixture has one image for each way in that must stay closed: a hidden file, a hidden
    // folder, a linked folder and a linked file. Following either link would bring in d.png from
    // outside the attached folder.
    void walkSkipsHiddenEntriesAndLinks()
    {
        AttachmentFiles fixture;
        fixture.write("Pics/a.png");
        fixture.write("Pics/sub/b.png");
        fixture.write("Pics/.hidden.png");
        fixture.write("Pics/.secret/c.png");
        fixture.write("Elsewhere/d.png");
        // QFile::link takes the target first and the new link's name second, so both links lie in
        // Pics and point out of it.
        QFile::link(fixture.path("Elsewhere"), fixture.path("Pics/linked"));
        QFile::link(fixture.path("Elsewhere/d.png"), fixture.path("Pics/d-link.png"));
        QStringList files = ImageReviewBatchStore::enumerateFiles(fixture.path("Pics"));
        // Sorted because the walk's order is not part of what is checked here.
        files.sort();
        QCOMPARE(files, (QStringList{fixture.path("Pics/a.png"), fixture.path("Pics/sub/b.png")}));
    }

    void chunkSessionId_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 0 << "image-review-abc-0000";
        QTest::newRow("eighth") << 7 << "image-review-abc-0007";
        QTest::newRow("twelfth") << 12 << "image-review-abc-0012";
        // Four digits are a minimum width: 7 is padded to 0007, while 12345 is kept whole, so
        // large indexes stay distinct.
        QTest::newRow("wider than four digits") << 12345 << "image-review-abc-12345";
    }
    void chunkSessionId()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(ImageReviewBatchStore::chunkSessionId(QStringLiteral("abc"), index), expected);
    }

    // Compares the whole prompt, so a change of wording shows up here. The index passed is
    // zero-based and the printed number is not: index 1 of 3 becomes "Chunk: 2/3", which the
    // end-to-end test also matches on. The line break inside the user's request must survive.
    void chunkPrompt()
    {
        ImageReviewBatch batch;
        batch.id = QStringLiteral("20260301-093000-abcdef12");
        batch.chunkCount = 3;
        batch.manifestPath = QStringLiteral("/b/manifest.jsonl");
        batch.resultsPath = QStringLiteral("/b/results.jsonl");
        ImageReviewManifestEntry first;
        first.cachedPath = QStringLiteral("/b/input/8-Review/Alice/1.jpg");
        first.person = QStringLiteral("Alice");
        first.originalPath = QStringLiteral("/u/Review/Alice/1.jpg");
        // Starts as a copy, so the three fields the prompt prints for an image are each replaced
        // below.
        ImageReviewManifestEntry second = first;
        second.cachedPath = QStringLiteral("/b/input/9-Review/2.jpg");
        second.person = QStringLiteral("Review");
        second.originalPath = QStringLiteral("/u/Review/2.jpg");

        const QString prompt =
            ImageReviewBatchStore::buildChunkReviewPrompt(batch, 1, {first, second}, QStringLiteral("Check them\nall"));

        QCOMPARE(prompt, QStringLiteral("You are reviewing one local image compliance chunk.\n\nUser request:\n"
                                        "Check them\nall\n\nBatch ID: 20260301-093000-abcdef12\nChunk: 2/3\n"
                                        "Manifest: /b/manifest.jsonl\n"
                                        "Results file to append/update if tools are available: /b/results.jsonl\n\n"
                                        "Review only these image files:\n"
                                        "- /b/input/8-Review/Alice/1.jpg (person: Alice, original: /u/Review/Alice/1.jpg)\n"
                                        "- /b/input/9-Review/2.jpg (person: Review, original: /u/Review/2.jpg)\n\n"
                                        "Return concise JSON with a top-level \"results\" array. Each item must "
                                        "include image_path, person, is_pass, summary, and issues."));
    }

    void sanitizedPathComponent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each unsuitable character becomes its own dash and runs are not merged: the space and
        // the bracket before 2024 give two. The dash from the closing bracket is then trimmed off
        // the end.
        QTest::newRow("spaces and brackets") << "My Photos (2024)" << "My-Photos--2024";
        QTest::newRow("kept marks") << "a_b-c.d" << "a_b-c.d";
        QTest::newRow("other scripts") << "照片 2024" << "照片-2024";
        QTest::newRow("ends trimmed") << "..-x-.." << "x";
        // All seven characters turn into dashes, trimming leaves nothing, and the fallback name
        // keeps the path component from being empty.
        QTest::newRow("punctuation only") << "!!! ???" << "source";
        QTest::newRow("empty") << "" << "source";
        // The emoji is two UTF-16 units in a QString, so replacing unit by unit would give "a--b".
        QTest::newRow("emoji is one scalar") << "a😀b" << "a-b";
    }
    void sanitizedPathComponent()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ImageReviewBatchStore::sanitizedPathComponent(text), expected);
    }

    // The person is the first folder below the root, however deep the file lies, or the root's own
    // name for a file directly in it. A file outside the root falls back to its bare name and its
    // parent folder's name.
    void personAndRelativePath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("person");
        QTest::newRow("direct") << "/u/Desktop/x.png" << "/u/Desktop" << "x.png" << "Desktop";
        QTest::newRow("subfolder") << "/u/Review/Alice/1.jpg" << "/u/Review" << "Alice/1.jpg" << "Alice";
        QTest::newRow("deeper") << "/u/Review/Alice/a/b/3.jpg" << "/u/Review" << "Alice/a/b/3.jpg" << "Alice";
        // Paths are normalised before they are compared: the file becomes /u/Review/2.jpg and the
        // root's trailing slash does not count, so x is not taken for the person.
        QTest::newRow("dot segments") << "/u/Review/./x/../2.jpg" << "/u/Review/" << "2.jpg" << "Review";
        QTest::newRow("outside the root") << "/v/y.png" << "/u" << "y.png" << "v";
        // A plain string prefix test would place this file inside the root; the match has to end
        // at a path separator.
        QTest::newRow("sibling with the root as prefix") << "/u/ReviewX/1.png" << "/u/Review" << "1.png" << "ReviewX";
    }
    void personAndRelativePath()
    {
        QFETCH(QString, file);
        QFETCH(QString, root);
        QFETCH(QString, relative);
        QFETCH(QString, person);
        QCOMPARE(ImageReviewBatchStore::relativePath(file, root), relative);
        QCOMPARE(ImageReviewBatchStore::personName(file, root), person);
    }

    // The time part is the local wall clock, so 09:30:05 must appear as 093005 in whatever zone
    // the test runs.
    void batchIdUsesLocalTime()
    {
        const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5), Qt::LocalTime);
        const QString id = ImageReviewBatchStore::makeBatchId(now);
        QVERIFY2(QRegularExpression(QStringLiteral("^20260301-093005-[0-9a-f]{8}$")).match(id).hasMatch(),
                 qPrintable(id));
        // The same second gives a different id because of the eight hex digits. The id also names
        // the batch folder, so two batches begun together must not share one.
        QVERIFY(ImageReviewBatchStore::makeBatchId(now) != id);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included
// below.
QTEST_GUILESS_MAIN(tst_ImageReviewPlanning)
#include "tst_ImageReviewPlanning.moc"
