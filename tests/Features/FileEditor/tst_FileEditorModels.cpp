/*
 * Checks classification, formatting, decoding and preview access by calling static functions and
 * comparing their results, with no panel or view model involved. The table-driven tests pair a
 * _data slot, which builds rows, with a slot that fetches one row and makes the comparison. The
 * decoding tests go further and feed the format returned by decode back into encode, so both
 * directions have to agree on line ends and byte order mark. Tests that need real files create
 * them in a temporary folder that is removed when the test returns.
 */
#include "Features/FileEditor/Models/FileCategory.h"
#include "Features/FileEditor/Models/FileEditorFormat.h"
#include "Features/FileEditor/Models/TextFileFormat.h"
#include "Features/FileEditor/Models/TextFileLoad.h"
#include "Features/FileEditor/Preview/HtmlPreviewAccess.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = FileCategory::Kind;

class tst_FileEditorModels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the rows for a test by name: categories() runs once for each row added by
    // categories_data(). Renaming one slot without the other breaks that link, and QFETCH then has
    // no data to read.
    void categories_data();
    void categories();
    void languageNames_data();
    void languageNames();
    void extensionsAsWrittenInThePath();
    void prettyJSON_data();
    void prettyJSON();
    void sizeLabels_data();
    void sizeLabels();
    void sizeOfAFileThatIsGone();
    void unchangedTextEncodesToTheSameBytes_data();
    void unchangedTextEncodesToTheSameBytes();
    void newLinesTakeThePrevailingLineEnd();
    void decodingRefusesWhatIsNotUtf8();
    void readingRefusesFilesAboveTheLimit();
    void readingReindentsJsonOnlyWhenAsked();
    void htmlPreviewServesOnlyItsFolder();
};

void tst_FileEditorModels::categories_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<Kind>("kind");
    // Mixed case in these rows shows that detection ignores case. The expected kind depends on the
    // extension text alone, so no file has to exist.
    QTest::newRow("JSON") << u"JSON"_s << Kind::CodeFile;
    QTest::newRow("Md") << u"Md"_s << Kind::CodeFile;
    QTest::newRow("hTmL") << u"hTmL"_s << Kind::CodeFile;
    QTest::newRow("makefile") << u"makefile"_s << Kind::CodeFile;
    QTest::newRow("YAML") << u"YAML"_s << Kind::TextFile;
    QTest::newRow("log") << u"log"_s << Kind::TextFile;
    QTest::newRow("MOV") << u"MOV"_s << Kind::MediaFile;
    QTest::newRow("webm") << u"webm"_s << Kind::MediaFile;
    QTest::newRow("HEIC") << u"HEIC"_s << Kind::ImageFile;
    QTest::newRow("svg") << u"svg"_s << Kind::ImageFile;
    QTest::newRow("pdf") << u"pdf"_s << Kind::OtherFile;
    // "htm" is deliberately unlike "html": it falls outside the code files, and the label table
    // below gives it the plain fallback "HTM".
    QTest::newRow("htm") << u"htm"_s << Kind::OtherFile;
    QTest::newRow("zip") << u"zip"_s << Kind::OtherFile;
    QTest::newRow("empty") << QString() << Kind::OtherFile;
}

void tst_FileEditorModels::categories()
{
    QFETCH(QString, extension);
    QFETCH(Kind, kind);
    QCOMPARE(FileCategory::detect(extension), kind);
}

void tst_FileEditorModels::languageNames_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("label");
    QTest::newRow("PY") << u"PY"_s << u"Python"_s;
    QTest::newRow("bash") << u"bash"_s << u"Shell"_s;
    QTest::newRow("hpp") << u"hpp"_s << u"C++"_s;
    QTest::newRow("h") << u"h"_s << u"C/C++ Header"_s;
    QTest::newRow("conf") << u"conf"_s << u"Config"_s;
    QTest::newRow("txt") << u"txt"_s << u"Plain Text"_s;
    QTest::newRow("pdf") << u"pdf"_s << u"PDF"_s;
    // An extension without a language name of its own is shown in upper case, so "htm" becomes
    // "HTM", while an empty extension gives an empty label.
    QTest::newRow("htm") << u"htm"_s << u"HTM"_s;
    QTest::newRow("empty") << QString() << QString();
}

void tst_FileEditorModels::languageNames()
{
    QFETCH(QString, extension);
    QFETCH(QString, label);
    QCOMPARE(FileCategory::languageName(extension), label);
}

// The extension is what follows the last dot of the file name, with its case kept:
// "Report.Final.MD" gives "MD". A dot in a folder name does not count, so "/work/v1.2/README" has
// no extension.
void tst_FileEditorModels::extensionsAsWrittenInThePath()
{
    QCOMPARE(FileCategory::extension(u"/work/notes/Report.Final.MD"_s), u"MD"_s);
    QCOMPARE(FileCategory::extension(u"/work/build/Makefile"_s), QString());
    QCOMPARE(FileCategory::extension(u"/work/v1.2/README"_s), QString());
}

// Rows where expected equals text are inputs that must come back untouched, including their
// spacing. The others are rewritten with sorted keys, an indent of four spaces and a closing
// newline.
void tst_FileEditorModels::prettyJSON_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("keys sorted, one member per line") << u"{\"b\":1,\"a\":[true,null]}"_s
                                                      << u"{\n    \"a\": [\n        true,\n        null\n    ],\n    \"b\": 1\n}\n"_s;
    QTest::newRow("top-level number") << u"42"_s << u"42"_s;
    QTest::newRow("truncated") << u"{\"a\": [1, 2"_s << u"{\"a\": [1, 2"_s;
    // Re-writing would round the integer or keep only one of the keys.
    QTest::newRow("integer beyond 2^53") << u"{\"id\": 9007199254740993}"_s << u"{\"id\": 9007199254740993}"_s;
    // This is -(2^54 + 1). Doubles of that size are 4 apart, so passing through one would turn the
    // final 5 into a 4.
    QTest::newRow("negative integer beyond 2^53") << u"[-18014398509481985]"_s << u"[-18014398509481985]"_s;
    QTest::newRow("duplicate keys") << u"{\"a\": 1, \"a\": 2}"_s << u"{\"a\": 1, \"a\": 2}"_s;
    QTest::newRow("duplicate keys by escape") << u"{\"a\": 1, \"\\u0061\": 2}"_s << u"{\"a\": 1, \"\\u0061\": 2}"_s;
    QTest::newRow("duplicate keys deep") << u"[{\"x\": {\"k\": 1, \"k\": 1}}]"_s << u"[{\"x\": {\"k\": 1, \"k\": 1}}]"_s;
    // 1e400 is beyond the largest double, about 1.8e308, so it has no finite value to write back.
    QTest::newRow("number overflow") << u"[1e400]"_s << u"[1e400]"_s;
    // The upper edge of the exact range is still formatted; 2^53 + 1 in the row above is not.
    QTest::newRow("2^53 itself is exact") << u"[9007199254740992]"_s << u"[\n    9007199254740992\n]\n"_s;
    // Keys are compared within one object only. Two array elements that both use "k" lose nothing
    // when rewritten, so this text is formatted.
    QTest::newRow("same key in sibling objects") << u"[{\"k\":1},{\"k\":2}]"_s
                                                 << u"[\n    {\n        \"k\": 1\n    },\n    {\n        \"k\": 2\n    }\n]\n"_s;
}

void tst_FileEditorModels::prettyJSON()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FileEditorFormat::prettyJSON(text), expected);
}

void tst_FileEditorModels::sizeLabels_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << quint64(0) << u"0 B"_s;
    QTest::newRow("1023") << quint64(1023) << u"1023 B"_s;
    QTest::newRow("1024") << quint64(1024) << u"1.0 KB"_s;
    QTest::newRow("1536") << quint64(1536) << u"1.5 KB"_s;
    // The unit is chosen before rounding: 1048575 is below 1024 * 1024, so it stays in KB, and
    // 1023.999 then rounds to 1024.0.
    QTest::newRow("1048575") << quint64(1048575) << u"1024.0 KB"_s;
    QTest::newRow("1048576") << quint64(1048576) << u"1.0 MB"_s;
    // MB is used even for sizes in the gigabytes: 5 * 1024 gives 5120.0. Starting from quint64(5)
    // keeps the product in 64 bits, where int would overflow.
    QTest::newRow("5 GiB") << quint64(5) * 1024 * 1024 * 1024 << u"5120.0 MB"_s;
}

void tst_FileEditorModels::sizeLabels()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, label);
    QCOMPARE(FileEditorFormat::sizeLabel(bytes), label);
}

// A missing file gives an empty string, which keeps it distinct from an empty file's "0 B".
void tst_FileEditorModels::sizeOfAFileThatIsGone()
{
    QTemporaryDir folder;
    QCOMPARE(FileEditorFormat::fileSizeString(folder.filePath(u"gone.txt"_s)), QString());
}

// Decoded text uses "\n" for CRLF, lone CR and LF alike, so the original ends have to be held in
// the format for encoding to restore them.
void tst_FileEditorModels::unchangedTextEncodesToTheSameBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("LF") << QByteArray("a\nb\n") << u"a\nb\n"_s;
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << u"a\nb\n"_s;
    QTest::newRow("lone CR") << QByteArray("a\rb\rc") << u"a\nb\nc"_s;
    QTest::newRow("mixed ends") << QByteArray("a\r\nb\nc\rd") << u"a\nb\nc\nd"_s;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFhead\r\nline") << u"head\nline"_s;
    // Only the first mark is taken off and remembered. A second one belongs to the content and
    // stays as U+FEFF, otherwise encoding would lose three bytes.
    QTest::newRow("second mark is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << u"\uFEFFx"_s;
    // The first CR is a line end by itself and the following CRLF is one more, giving two newlines
    // rather than one or three.
    QTest::newRow("CR then CRLF") << QByteArray("a\r\r\nb") << u"a\n\nb"_s;
    QTest::newRow("empty") << QByteArray() << QString();
}

void tst_FileEditorModels::unchangedTextEncodesToTheSameBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::optional<TextFileFormat::Decoded> decoded = TextFileFormat::decode(bytes);
    // QVERIFY returns from the test on failure, so the optional is not dereferenced when decoding
    // was refused.
    QVERIFY(decoded);
    QCOMPARE(decoded->text, text);
    QCOMPARE(decoded->format.encode(decoded->text), bytes);
}

// With two CRLF ends and one LF, CRLF prevails. The three existing ends keep their own form,
// including the LF after "three", and only the new end after "four" takes CRLF.
void tst_FileEditorModels::newLinesTakeThePrevailingLineEnd()
{
    const std::optional<TextFileFormat::Decoded> decoded = TextFileFormat::decode("\xEF\xBB\xBF" "one\r\ntwo\r\nthree\n");
    QVERIFY(decoded);
    QCOMPARE(decoded->format.encode(decoded->text + u"four\nfive"_s),
             QByteArray("\xEF\xBB\xBF" "one\r\ntwo\r\nthree\nfour\r\nfive"));
}

void tst_FileEditorModels::decodingRefusesWhatIsNotUtf8()
{
    // 0xE9 opens a three-byte sequence and 0xC3 a two-byte one, but both inputs stop there. The
    // second case shows that a leading byte order mark does not excuse what follows.
    QVERIFY(!TextFileFormat::decode(QByteArray("caf\xE9")));
    QVERIFY(!TextFileFormat::decode(QByteArray("\xEF\xBB\xBF\xC3")));
}

void tst_FileEditorModels::readingRefusesFilesAboveTheLimit()
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"huge.log"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Resizing reaches the limit without writing any content. One byte over is refused and the
    // error carries the actual size; exactly maxTextBytes is accepted below.
    QVERIFY(file.resize(TextFileLoad::maxTextBytes + 1));
    file.close();
    const auto result = TextFileLoad::read(file.fileName(), false);
    QVERIFY(!result);
    QCOMPARE(result.error().kind, TextFileLoadError::Kind::TooLarge);
    QCOMPARE(result.error().size, TextFileLoad::maxTextBytes + 1);

    // ReadWrite opens without truncating, so this resize trims a single byte from the existing
    // file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(TextFileLoad::maxTextBytes));
    file.close();
    QVERIFY(TextFileLoad::read(file.fileName(), false));
}

void tst_FileEditorModels::readingReindentsJsonOnlyWhenAsked()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"data.json"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"b\":1,\"a\":2}");
    // Closing flushes the buffered write, so the reads below see the whole text.
    file.close();
    const auto plain = TextFileLoad::read(path, false);
    QVERIFY(plain);
    QCOMPARE(plain->text, u"{\"b\":1,\"a\":2}"_s);
    // isReformatted tells callers that the text no longer has the layout stored in the file.
    QVERIFY(!plain->isReformatted);
    const auto pretty = TextFileLoad::read(path, true);
    QVERIFY(pretty);
    QCOMPARE(pretty->text, u"{\n    \"a\": 2,\n    \"b\": 1\n}\n"_s);
    QVERIFY(pretty->isReformatted);

    const auto missing = TextFileLoad::read(folder.filePath(u"missing.json"_s), true);
    QVERIFY(!missing);
    QCOMPARE(missing.error().kind, TextFileLoadError::Kind::Unreadable);
}

void tst_FileEditorModels::htmlPreviewServesOnlyItsFolder()
{
    QTemporaryDir root;
    const QString site = root.filePath(u"site"_s);
    QVERIFY(QDir().mkpath(site + u"/img"_s));
    for (const QString &path : {site + u"/index.html"_s, site + u"/img/a b.png"_s, root.filePath(u"secret.txt"_s)}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The link's own path lies inside the site while its target lies outside, so comparing path
    // prefixes alone would let it through.
    QVERIFY(QFile::link(root.filePath(u"secret.txt"_s), site + u"/link.txt"_s));
    const QString folder = HtmlPreviewAccess::folderOf(site + u"/index.html"_s);
    const QUrl page = HtmlPreviewAccess::pageUrl(site + u"/index.html"_s);

    QCOMPARE(HtmlPreviewAccess::servedFile(folder, page).value_or(QString()), folder + u"/index.html"_s);
    // The URL's %20 has to be decoded to a space before the file is looked up.
    QCOMPARE(HtmlPreviewAccess::servedFile(folder, page.resolved(QUrl(u"img/a%20b.png"_s))).value_or(QString()), folder + u"/img/a b.png"_s);
    // ".." stops at the folder, and a link out of it is refused.
    QVERIFY(!HtmlPreviewAccess::servedFile(folder, page.resolved(QUrl(u"../secret.txt"_s))));
    // resolved() removes dot segments itself, so the path is set directly to hand servedFile one
    // that still contains "..". From /img, two steps up lead above the folder.
    QUrl escaping = page;
    escaping.setPath(u"/img/../../secret.txt"_s);
    QVERIFY(!HtmlPreviewAccess::servedFile(folder, escaping));
    QVERIFY(!HtmlPreviewAccess::servedFile(folder, page.resolved(QUrl(u"link.txt"_s))));
    // "img" exists inside the folder but is a directory, and only files are served.
    QVERIFY(!HtmlPreviewAccess::servedFile(folder, page.resolved(QUrl(u"img"_s))));
    // The same file that the page URL reaches is refused under a file: URL, so the form of the URL
    // matters as well as the path.
    QVERIFY(!HtmlPreviewAccess::servedFile(folder, QUrl::fromLocalFile(folder + u"/index.html"_s)));

    // Requests made by the page may use its own URL form or inline data. Web and file: URLs are
    // refused here, although opensInBrowser accepts an https link.
    QVERIFY(HtmlPreviewAccess::allowsRequest(page));
    QVERIFY(HtmlPreviewAccess::allowsRequest(QUrl(u"data:image/png;base64,AAAA"_s)));
    QVERIFY(!HtmlPreviewAccess::allowsRequest(QUrl(u"https://example.com/x.png"_s)));
    QVERIFY(!HtmlPreviewAccess::allowsRequest(QUrl::fromLocalFile(folder + u"/index.html"_s)));
    QVERIFY(HtmlPreviewAccess::opensInBrowser(QUrl(u"https://example.com"_s)));
    QVERIFY(!HtmlPreviewAccess::opensInBrowser(QUrl(u"javascript:alert(1)"_s)));
}

// The GUI-less main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_FileEditorModels)
#include "tst_FileEditorModels.moc"
