/*
 * Checks how AttachmentProcessor turns a list of URLs into inline image entries and a text
 * manifest for the agent. Budget tests pair sparse files of exact size with an injected metadata
 * reader, so limits can be hit to the byte and pixel without real pictures; other tests use real
 * images and the default reader. Results are judged by the manifest text, where an image sent by
 * path carries a reason, and by the number of inline entries. Each image is decided in order
 * against what was accepted before it, so the order of the inputs is part of the test.
 */
#include "AttachmentFiles.h"

#include "Features/Attachments/Services/AttachmentProcessor.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// Image specs of the budget table: "<bytes>@<pixels>", "<bytes>@-" for an
// image whose size cannot be read, or "missing".
struct BudgetFixture
{
    AttachmentFiles files;
    // Keyed by full local path, the same string the processor hands to the reader.
    QHash<QString, ImageMetadata> metadata;

    QList<QUrl> attach(const QStringList &specs)
    {
        QList<QUrl> urls;
        for (int i = 0; i < specs.size(); ++i) {
            const QString name = QStringLiteral("image-%1.png").arg(i);
            // The URL is added before the check for a missing file, so such an image still gets
            // its item and reason in the manifest.
            urls << files.url(name);
            if (specs[i] == QLatin1String("missing"))
                continue;
            const QStringList parts = specs[i].split(u'@');
            // Sets the length without writing the data, since the budget looks at the size and not
            // at the content.
            files.sized(name, parts[0].toLongLong());
            // The pixel count is stored as a width with height 1, so "10@12000000" gives exactly
            // 12,000,000 pixels. With "-" nothing is stored and the reader returns no metadata.
            if (parts[1] != QLatin1String("-"))
                metadata.insert(files.path(name), {parts[1].toLongLong(), 1});
        }
        return urls;
    }
    AttachmentProcessor processor(AttachmentInlineBudget budget = {}) const
    {
        // Copied into the lambda, so the processor does not depend on the fixture afterwards.
        // Images have to be attached first, as later entries would not be seen.
        const QHash<QString, ImageMetadata> known = metadata;
        return AttachmentProcessor(budget, [known](const QString &path) -> std::optional<ImageMetadata> {
            const auto it = known.constFind(path);
            return it == known.cend() ? std::nullopt : std::optional(*it);
        });
    }
};

// The path-mode reason of each item, "" for an inlined image.
QStringList reasonsOf(const QString &manifest)
{
    QStringList reasons;
    // The first piece is the text before the first item and is dropped. An empty manifest
    // therefore gives an empty list.
    for (const QString &item : manifest.split(QStringLiteral("\n- kind: ")).mid(1)) {
        // Without the multiline option, $ matches at the end of the item, so the reason is found
        // when it is the item's last line.
        const QRegularExpressionMatch reason = QRegularExpression(QStringLiteral("path_mode_reason: (.*)$")).match(item);
        reasons << (reason.hasMatch() ? reason.captured(1) : QString());
    }
    return reasons;
}

} // namespace

class tst_AttachmentProcessor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noAttachmentsLeaveTheMessageAlone()
    {
        const AttachmentProcessor::Result result = AttachmentProcessor().process({});
        // With nothing attached, even the manifest's introduction is left out.
        QVERIFY(result.inlineAttachments.isEmpty());
        QCOMPARE(result.manifestText, QString());
    }

    // Only local files reach the agent: a web address has no path it could read.
    void aWebAddressIsLeftOutOfTheManifest()
    {
        AttachmentFiles files;
        files.write(QStringLiteral("notes.txt"), "words");
        const AttachmentProcessor::Result result = AttachmentProcessor().process(
            {QUrl(QStringLiteral("https://example.test/x.png")), files.url(QStringLiteral("notes.txt"))});
        QVERIFY(result.inlineAttachments.isEmpty());
        QVERIFY2(!result.manifestText.contains(QStringLiteral("x.png")), qPrintable(result.manifestText));
        QCOMPARE(result.manifestText.count(QStringLiteral("- kind: ")), 1);
        QVERIFY(result.manifestText.contains(QStringLiteral("  path: ") + files.path(QStringLiteral("notes.txt"))));
        // When the web address is the sole attachment, the manifest is empty rather than an
        // introduction without items.
        QCOMPARE(AttachmentProcessor().process({QUrl(QStringLiteral("https://example.test/x.png"))}).manifestText, QString());
    }

    void inlineBudget_data()
    {
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<qint64>("estimateLimit"); // 0: the default
        QTest::addColumn<QStringList>("reasons");
        const QString bytes = QStringLiteral("single image byte budget exceeded");
        const QString pixels = QStringLiteral("single image pixel budget exceeded");
        const QString totalBytes = QStringLiteral("total inline byte budget exceeded");
        const QString totalPixels = QStringLiteral("total inline pixel budget exceeded");
        const QString estimate = QStringLiteral("estimated WebSocket JSON budget exceeded");
        const QStringList fourOfTwoMillion(4, QStringLiteral("2000000@1000000"));

        // 2,097,152 bytes is 2 MiB; the limit itself is still allowed and the next row goes one
        // byte over.
        QTest::newRow("byte limit met") << QStringList{"2097152@100"} << qint64(0) << QStringList{""};
        QTest::newRow("one byte more") << QStringList{"2097153@100"} << qint64(0) << QStringList{bytes};
        QTest::newRow("pixel limit met") << QStringList{"10@12000000"} << qint64(0) << QStringList{""};
        QTest::newRow("one pixel more") << QStringList{"10@12000001"} << qint64(0) << QStringList{pixels};
        QTest::newRow("size unreadable") << QStringList{"10@-"} << qint64(0)
                                         << QStringList{"image metadata unavailable"};
        QTest::newRow("missing file") << QStringList{"missing"} << qint64(0) << QStringList{"file size unavailable"};
        // Both checks would fail here, and the size is reported because it is tested first.
        QTest::newRow("bytes checked before metadata") << QStringList{"2097153@-"} << qint64(0) << QStringList{bytes};
        // Two images of 12,000,000 pixels fill the total of 24,000,000 exactly, so a third with a
        // single pixel is refused.
        QTest::newRow("total pixels met, then one more")
            << QStringList{"10@12000000", "10@12000000", "10@1"} << qint64(0) << QStringList{"", "", totalPixels};
        // The fifth image would bring the totals to 9,000,000 bytes and 25,000,000 pixels. Both
        // are too much, and the byte total is the one named.
        QTest::newRow("total bytes checked before total pixels")
            << (QStringList(4, QStringLiteral("2000000@5000000")) + QStringList{"1000000@5000000"}) << qint64(0)
            << QStringList{"", "", "", "", totalBytes};
        // Four images make 8,000,000 bytes. The fifth would make 9,000,000 and goes by path, but
        // its size is not added, so the sixth brings the total to 8,300,000 and is inlined.
        QTest::newRow("a smaller image still fits after one by path")
            << (fourOfTwoMillion + QStringList{"1000000@1000000", "300000@1000000"}) << qint64(0)
            << QStringList{"", "", "", "", totalBytes, ""};
        // Base64 turns 2,000,000 bytes into 2,666,668 characters. With 768 more for each image
        // that is 2,667,436, and four of them make 10,669,744.
        QTest::newRow("estimate 10,669,744 met") << fourOfTwoMillion << qint64(10'669'744) << QStringList{"", "", "", ""};
        // Three images come to 8,002,308 and fit; the fourth misses the limit by one and is the
        // one sent by path.
        QTest::newRow("estimate 10,669,744 one byte over")
            << fourOfTwoMillion << qint64(10'669'743) << QStringList{"", "", "", estimate};
        // The 300,000-byte image adds 400,000 characters and 768, so 10,669,744 + 400,768 =
        // 11,070,512. The refused fifth image adds nothing to the estimate.
        QTest::newRow("estimate 11,070,512 met")
            << (fourOfTwoMillion + QStringList{"1000000@1000000", "300000@1000000"}) << qint64(11'070'512)
            << QStringList{"", "", "", "", totalBytes, ""};
        // One less in the limit hits just the last image, while the fifth keeps its byte reason,
        // as the total of bytes is checked before the estimate.
        QTest::newRow("estimate 11,070,512 one byte over")
            << (fourOfTwoMillion + QStringList{"1000000@1000000", "300000@1000000"}) << qint64(11'070'511)
            << QStringList{"", "", "", "", totalBytes, estimate};
    }
    void inlineBudget()
    {
        QFETCH(QStringList, images);
        QFETCH(qint64, estimateLimit);
        QFETCH(QStringList, reasons);
        BudgetFixture fixture;
        const QList<QUrl> urls = fixture.attach(images);
        AttachmentInlineBudget budget;
        // A limit of 0 in the table leaves the budget's default in place, which is why it must not
        // be passed on.
        if (estimateLimit > 0)
            budget.maxEstimatedJSONBytes = estimateLimit;

        const AttachmentProcessor::Result result = fixture.processor(budget).process(urls);

        QCOMPARE(reasonsOf(result.manifestText), reasons);
        // An empty reason stands for an inlined image, so both parts of the result have to agree.
        // A null QString compares equal to an empty one.
        QCOMPARE(result.inlineAttachments.size(), reasons.count(QString()));
    }

    void inlineEntryCarriesTheWholeFile()
    {
        AttachmentFiles files;
        // The upper-case extension checks that the type is found regardless of case and that the
        // manifest writes it in lower case.
        const QString photo = files.image(QStringLiteral("Photo.JPG"));
        const QString png = files.image(QStringLiteral("b.png"));
        const AttachmentProcessor::Result result =
            AttachmentProcessor().process({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(png)});

        QCOMPARE(result.inlineAttachments.size(), 2);
        const QJsonObject first = result.inlineAttachments[0].toObject();
        // QJsonObject returns its keys sorted, so this order says nothing about how they were
        // inserted. The comparison also rules out extra keys.
        QCOMPARE(first.keys(), (QStringList{"content", "mimeType", "type"}));
        QCOMPARE(first.value("type").toString(), QStringLiteral("image"));
        QCOMPARE(first.value("mimeType").toString(), QStringLiteral("image/jpeg"));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared with the file read back from disk, so the entry must hold the encoded file
        // itself and not a picture that was decoded and saved again.
        QCOMPARE(first.value("content").toString().toLatin1(), file.readAll().toBase64());
        QCOMPARE(result.inlineAttachments[1].toObject().value("mimeType").toString(), QStringLiteral("image/png"));
        QVERIFY(result.manifestText.contains("  extension: jpg\n"));
    }

    void pixelSizeComesFromTheHeader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("reason");
        QTest::newRow("png") << "a.png" << false << "";
        QTest::newRow("webp") << "a.webp" << false << "";
        QTest::newRow("jpeg") << "a.jpeg" << false << "";
        // The name still makes it an image and its size is within budget, so the missing metadata
        // is what sends it by path.
        QTest::newRow("cut after its signature") << "a.png" << true << "image metadata unavailable";
    }
    void pixelSizeComesFromTheHeader()
    {
        QFETCH(QString, name);
        QFETCH(bool, truncated);
        QFETCH(QString, reason);
        AttachmentFiles files;
        const QString image = files.image(name, 40, 30);
        // Eight bytes are the PNG signature; the header chunk with width and height comes after it
        // and is cut off.
        if (truncated)
            QFile(image).resize(8);
        if (!truncated) {
            const std::optional<ImageMetadata> metadata = ImageMetadata::read(image);
            QVERIFY(metadata);
            // 40 by 30 pixels. Different sides make sure that both are read.
            QCOMPARE(metadata->pixels(), qint64(1200));
        }
        const AttachmentProcessor::Result result = AttachmentProcessor().process({QUrl::fromLocalFile(image)});
        QCOMPARE(reasonsOf(result.manifestText), QStringList{reason});
    }

    void manifestText()
    {
        AttachmentFiles files;
        // Creates the folder as well. The image inside must not show up in the manifest, since
        // folders are listed without their contents.
        files.write(QStringLiteral("Album/inside.png"));
        files.write(QStringLiteral("Photo.JPG"), "jpegdata");
        files.write(QStringLiteral("notes.MD"), "# notes\n");
        files.write(QStringLiteral("README"), "plain words\n");
        files.write(QStringLiteral("IMG_1.heic"), "heic");
        // The trailing slash on Album/ must not reach the path or leave the filename empty. The
        // last two names are never created, which covers an image and a text file of unknown size.
        const QStringList names{"Album/", "Photo.JPG", "notes.MD", "README", "IMG_1.heic", "gone.png", "gone.txt"};
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << files.url(name);
        // Every path gets 4 by 3 pixels, so Photo.JPG is inlined although its content is no
        // picture. For gone.png the reason is still the file size, because that is looked up
        // before the metadata.
        const AttachmentProcessor processor({}, [](const QString &) { return std::optional(ImageMetadata{4, 3}); });

        const AttachmentProcessor::Result result = processor.process(urls);

        const QString root = files.dir.path();
        // ROOT stands for the temporary folder and is replaced below. README and gone.txt share a
        // content type but not their advice, because a text extension is what selects the advice
        // on ranges. The heic file is listed as a plain file and not as an image.
        const QString expected = QStringLiteral(
            "\n\nAttachment manifest:\n"
            "These local attachments are provided by path/metadata. Do not read large files or folders wholesale; "
            "inspect metadata, list directories, or read selected pages/sections/ranges only.\n"
            "Small images may be inlined only for the current request. Persisted context should keep "
            "paths/placeholders instead of replaying base64.\n"
            "- kind: folder\n  path: ROOT/Album\n  filename: Album\n  extension: (none)\n  uti: public.folder\n"
            "  size_bytes: unknown\n  is_directory: true\n"
            "  suggested_handling: list/glob first; do not recurse or read recursively wholesale\n"
            "- kind: inline-image\n  path: ROOT/Photo.JPG\n  filename: Photo.JPG\n  extension: jpg\n  uti: public.jpeg\n"
            "  size_bytes: 8\n  is_directory: false\n"
            "  suggested_handling: small image inlined for the current request; keep path for later reference\n"
            "- kind: file\n  path: ROOT/notes.MD\n  filename: notes.MD\n  extension: md\n"
            "  uti: net.daringfireball.markdown\n  size_bytes: 8\n  is_directory: false\n"
            "  suggested_handling: inspect size/head/schema first; read selected ranges only\n"
            "- kind: file\n  path: ROOT/README\n  filename: README\n  extension: (none)\n  uti: public.plain-text\n"
            "  size_bytes: 12\n  is_directory: false\n"
            "  suggested_handling: inspect metadata first; read selectively only if needed\n"
            "- kind: file\n  path: ROOT/IMG_1.heic\n  filename: IMG_1.heic\n  extension: heic\n  uti: public.heif\n"
            "  size_bytes: 4\n  is_directory: false\n"
            "  suggested_handling: inspect metadata first; read selectively only if needed\n"
            "- kind: image-path\n  path: ROOT/gone.png\n  filename: gone.png\n  extension: png\n  uti: public.png\n"
            "  size_bytes: unknown\n  is_directory: false\n"
            "  suggested_handling: inspect image metadata or read the local image only if needed\n"
            "  path_mode_reason: file size unavailable\n"
            "- kind: file\n  path: ROOT/gone.txt\n  filename: gone.txt\n  extension: txt\n  uti: public.plain-text\n"
            "  size_bytes: unknown\n  is_directory: false\n"
            "  suggested_handling: inspect size/head/schema first; read selected ranges only")
                                     .replace(QStringLiteral("ROOT"), root);
        // Compared line by line, so that a failure names the first differing line instead of
        // printing two long texts.
        QCOMPARE(result.manifestText.split(u'\n'), expected.split(u'\n'));
        // Photo.JPG is the one item that can be inlined: the heic file is not treated as an image
        // and gone.png has no size.
        QCOMPARE(result.inlineAttachments.size(), 1);
    }

    void handlingFollowsExtensionThenContentType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("handling");
        const QString media = QStringLiteral("transcribe/extract only if needed; do not process media eagerly");
        QTest::newRow("pdf") << "a.PDF" << QByteArray("%PDF-1.4")
                             << "inspect page count/metadata first; read selected pages only";
        QTest::newRow("slides") << "deck.pptx" << QByteArray("x")
                                << "inspect document structure first; read selected sections, slides, or sheets only";
        QTest::newRow("log") << "run.log" << QByteArray("x") << "inspect size/head/schema first; read selected ranges only";
        QTest::newRow("video by extension") << "clip.MOV" << QByteArray("x") << media;
        // The length is given because the content has zero bytes; read as a C string it would end
        // after four bytes. With no extension to go by, the type has to come from the content.
        QTest::newRow("audio by content, no extension") << "voice" << QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00", 10)
                                                        << media;
        QTest::newRow("anything else") << "data.bin" << QByteArray("\x01\x02", 2)
                                       << "inspect metadata first; read selectively only if needed";
    }
    void handlingFollowsExtensionThenContentType()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, handling);
        AttachmentFiles files;
        files.write(name, content);
        const QString manifest = AttachmentProcessor().process({files.url(name)}).manifestText;
        // The advice is the last line of an item without a path reason, and there is a single
        // item, so the whole manifest must end with it.
        QVERIFY2(manifest.endsWith(QStringLiteral("  suggested_handling: ") + handling), qPrintable(manifest));
    }
};

// No GUI application is needed, as QImage can write and read files without one. The moc include
// below serves the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(tst_AttachmentProcessor)
#include "tst_AttachmentProcessor.moc"
