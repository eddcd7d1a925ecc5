/*
 * Follows symbol drawings from a recording to a warmed cache. A SymbolImageCache notes the lookups
 * made after startRecording until takeRecording hands them over, write stores such a list as JSON
 * under a version, and warm reads it back into another cache. The bad-file rows check that one
 * fault empties the whole result instead of shortening it. All cases share one temporary folder,
 * so each uses file names of its own.
 */
#include "DesignSystem/Icons/FirstFrameSymbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using Drawing = SymbolImageCache::Drawing;

namespace {
const QString version = QStringLiteral("1.2.3+3");

// Alpha 128 is hex 80, so this colour reads #80000000 in the JSON, alpha first. fileWith relies on
// that match.
Drawing plus()
{
    return {QStringLiteral(":/Symbols/plus.svg"), QSize(13, 13), 1.0, QColor(0, 0, 0, 128)};
}

Drawing chevron()
{
    return {QStringLiteral(":/Symbols/chevron.down.svg"), QSize(16, 16), 2.0, QColor(Qt::red)};
}

QJsonObject entry(const QString &path, int side = 12, double ratio = 1, const QString &color = QStringLiteral("#ff112233"))
{
    return {{"path", path}, {"width", side}, {"height", side}, {"ratio", ratio}, {"color", color}};
}

// A file of the plus symbol followed by `extra`.
QByteArray fileWith(const QJsonObject &extra, const QString &fileVersion = version)
{
    // The first entry is valid and equals plus(). aBadFileWarmsNothing looks for it in the cache,
    // so a reader that only skipped the bad second entry would fail there.
    const QJsonArray symbols{entry(plus().svgPath, 13, 1, QStringLiteral("#80000000")), extra};
    return QJsonDocument(QJsonObject{{"version", fileVersion}, {"symbols", symbols}}).toJson();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failed check in here returns from this helper only; the calling test runs on, already
    // marked as failed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
}

class tst_FirstFrameSymbols : public QObject
{
    Q_OBJECT

private slots:
    void recordsDistinctLookupsInOrderUpToItsLimit();
    void aRecordedFileWarmsExactlyItsDrawings();
    void aBadFileWarmsNothing_data();
    void aBadFileWarmsNothing();
    void anUnwritableFolderIsAFailedWriteOnly();

private:
    QTemporaryDir m_dir;
};

void tst_FirstFrameSymbols::recordsDistinctLookupsInOrderUpToItsLimit()
{
    SymbolImageCache cache;
    // Looked up before recording starts. The same drawing must still be recorded when it is looked
    // up again below, although the cache has met it already.
    cache.image(plus().svgPath, plus().pixelSize, 1.0, plus().color);
    cache.startRecording(2);
    // Four lookups against a limit of 2: chevron is recorded, its repeat is dropped, plus takes
    // the second place and the blue 20 by 20 drawing comes too late.
    for (const Drawing &drawing : {chevron(), chevron(), plus(), Drawing{plus().svgPath, QSize(20, 20), 1.0, Qt::blue}})
        cache.image(drawing.svgPath, drawing.pixelSize, drawing.devicePixelRatio, drawing.color);
    QCOMPARE(cache.takeRecording(), (QList<Drawing>{chevron(), plus()}));
    // takeRecording also ends the recording, so this new drawing must not be collected.
    cache.image(chevron().svgPath, QSize(30, 30), 1.0, Qt::green);
    QVERIFY(cache.takeRecording().isEmpty());
}

void tst_FirstFrameSymbols::aRecordedFileWarmsExactlyItsDrawings()
{
    // The cache subfolder does not exist yet; write has to create it.
    const QString path = m_dir.filePath(QStringLiteral("cache/first-frame-symbols.json"));
    QVERIFY(FirstFrameSymbols::write(path, version, {plus(), chevron()}).has_value());
    QCOMPARE(FirstFrameSymbols::read(path, version), (QList<Drawing>{plus(), chevron()}));

    SymbolImageCache cache;
    // Recording is on while warming, so drawings that warm added to the recording would show up
    // below.
    cache.startRecording(10);
    FirstFrameSymbols::warm(path, version, cache);
    QVERIFY(cache.holds(plus()));
    QVERIFY(cache.holds(chevron()));
    // Only the size differs from plus(): a match needs the whole drawing, not just the symbol's
    // path.
    QVERIFY(!cache.holds({plus().svgPath, QSize(14, 14), 1.0, plus().color}));
    QVERIFY2(cache.takeRecording().isEmpty(), "warming is not what a frame drew");
    // The warmed image is the one a lookup draws.
    SymbolImageCache fresh;
    QCOMPARE(cache.image(chevron().svgPath, chevron().pixelSize, 2.0, chevron().color),
             fresh.image(chevron().svgPath, chevron().pixelSize, 2.0, chevron().color));
}

void tst_FirstFrameSymbols::aBadFileWarmsNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // Empty content tells the test to write no file at all.
    QTest::newRow("missing") << QByteArray();
    // The indented JSON ends with a line break, four blanks, a bracket, a line break, a brace and
    // a line break. Cutting those 9 bytes leaves the array and the object unclosed.
    QTest::newRow("corrupt") << fileWith(entry(chevron().svgPath)).chopped(9);
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("another version") << fileWith(entry(chevron().svgPath), QStringLiteral("1.2.2+2"));
    QTest::newRow("a name outside the set") << fileWith(entry(QStringLiteral(":/Symbols/no.such.symbol.svg")));
    // Begins with the symbols prefix but climbs out through the two dots, so a check of the prefix
    // alone would let it pass.
    QTest::newRow("no plain name") << fileWith(entry(QStringLiteral(":/Symbols/../Images/Logo1.svg")));
    QTest::newRow("a file outside the symbols") << fileWith(entry(QStringLiteral("/etc/passwd")));
    QTest::newRow("another resource") << fileWith(entry(QStringLiteral(":/Images/Logo1.svg")));
    QTest::newRow("no size") << fileWith(entry(chevron().svgPath, 0));
    QTest::newRow("a huge size") << fileWith(entry(chevron().svgPath, 100000));
    QTest::newRow("no ratio") << fileWith(entry(chevron().svgPath, 12, 0));
    // QColor itself understands this name, so the reader must check the form of the string, not
    // just whether a colour results.
    QTest::newRow("a colour name") << fileWith(entry(chevron().svgPath, 12, 1, QStringLiteral("red")));
    QTest::newRow("no colour") << fileWith(entry(chevron().svgPath, 12, 1, QString()));

    QJsonArray many;
    // The bound is inclusive, which gives maxDrawings + 1 entries. Each is valid, so their number
    // is what must be refused.
    for (qsizetype i = 0; i <= FirstFrameSymbols::maxDrawings; ++i)
        many.append(entry(plus().svgPath, 13, 1, QStringLiteral("#80000000")));
    QTest::newRow("too many")
        << QJsonDocument(QJsonObject{{"version", version}, {"symbols", many}}).toJson(QJsonDocument::Compact);
    QByteArray oversized = fileWith(entry(chevron().svgPath));
    // JSON allows trailing blanks, so the text would still parse; its length above maxFileBytes is
    // the fault.
    oversized.append(QByteArray(FirstFrameSymbols::maxFileBytes, ' '));
    QTest::newRow("oversized") << oversized;
}

void tst_FirstFrameSymbols::aBadFileWarmsNothing()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    if (!content.isEmpty())
        writeFile(path, content);
    QVERIFY(FirstFrameSymbols::read(path, version).isEmpty());
    SymbolImageCache cache;
    FirstFrameSymbols::warm(path, version, cache);
    QVERIFY(!cache.holds(plus()));
}

void tst_FirstFrameSymbols::anUnwritableFolderIsAFailedWriteOnly()
{
    const QString notAFolder = m_dir.filePath(QStringLiteral("a-file"));
    // A plain file stands where the folder should be, so write fails whatever rights the user
    // running the test has.
    writeFile(notAFolder, "x");
    const QString path = notAFolder + QStringLiteral("/first-frame-symbols.json");
    const auto written = FirstFrameSymbols::write(path, version, {plus()});
    QVERIFY(!written.has_value());
    QVERIFY(!written.error().isEmpty());
    QVERIFY(FirstFrameSymbols::read(path, version).isEmpty());
}

QTEST_MAIN(tst_FirstFrameSymbols)
#include "tst_FirstFrameSymbols.moc"
