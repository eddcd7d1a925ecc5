/*
 * Checks how text art becomes a QR image and how login output is searched for success. Rows of
 * text go through AsciiQrCode::parseAsciiQRCode, and the tests compare the size of the image, or
 * its absence, and then single pixels. WeixinLoginOutput is covered by a row that strips terminal
 * sequences before parsing and by the success phrases.
 */
#include "Features/Channels/Services/AsciiQrCode.h"
#include "Features/Channels/Services/WeixinLoginOutput.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Eleven characters, five of them glyphs: the smallest line a block accepts.
const QString smallest = u"█  █  █ █ ▀"_s;

QString lines(const QStringList &rows)
{
    return rows.join(u'\n');
}

QString block(int count, const QString &line = smallest)
{
    return lines(QStringList(count, line));
}

bool isBlack(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::black);
}

} // namespace

// Reading the login code the core prints as text art.
class tst_WeixinQrCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aBlockBecomesAnImageOfItsSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size"); // empty: no image

        // Ten characters but six glyphs, so the line fails on its length alone.
        const QString tenLong = u"█ █ █ █ ██"_s;
        // Twelve characters but four glyphs, so the line fails on its glyph count alone.
        const QString fourGlyphs = u"█   █   █  █"_s;
        QTest::newRow("five lines of eleven") << block(5) << QSize(44, 40);
        QTest::newRow("text around the block") << u"Scan this:\n\n"_s + block(6) + u"\n\nWaiting..."_s << QSize(44, 48);
        QTest::newRow("four lines are too few") << block(4) << QSize();
        // Two good lines, then three: were the short line merely skipped, the five left would make
        // an image.
        QTest::newRow("a ten-character line ends the run") << lines({smallest, smallest, tenLong, smallest, smallest, smallest})
                                                           << QSize();
        QTest::newRow("four glyphs end the run") << lines({smallest, smallest, fourGlyphs, smallest, smallest, smallest})
                                                 << QSize();
        QTest::newRow("a tab between glyphs ends the run") << lines({smallest, u"█ █\t█ █ █ █"_s, smallest, smallest, smallest, smallest})
                                                           << QSize();
        // The eight lines would be enough by themselves, but the run of three comes first and the
        // search does not go past it.
        QTest::newRow("a short first run hides a later block") << block(3) + u"\n\n"_s + block(8) << QSize();
        QTest::newRow("the longest line sets the width") << lines({smallest, smallest + u"██"_s, smallest, smallest, smallest})
                                                          << QSize(52, 40);
        QTest::newRow("colours, titles and charset selections are stripped")
            << WeixinLoginOutput::withoutTerminalSequences(u"\x1b]0;login\x07\x1b(B"_s
                                                           + lines(QStringList(5, u"\x1b[1;30m"_s + smallest + u"\x1b[0m"_s)))
            << QSize(44, 40);
        // A carriage return counted as a twelfth character would make the width 48.
        QTest::newRow("CRLF line ends") << QStringList(5, smallest).join(u"\r\n"_s) << QSize(44, 40);
    }

    void aBlockBecomesAnImageOfItsSize()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        const auto image = AsciiQrCode::parseAsciiQRCode(text);
        // A default QSize is invalid, which is how a data row says that no image may come.
        QCOMPARE(image.has_value(), size.isValid());
        if (image)
            QCOMPARE(image->size(), size);
    }

    // Each text cell is one module wide and two high, four pixels a module.
    void glyphsPaintTheirHalvesOfTheCell()
    {
        // The first four columns hold a full block, an upper half, a lower half and a space; the
        // rest brings the line to eleven characters.
        const QString row = u"█▀▄ █ █ █ █"_s;
        const auto image = AsciiQrCode::parseAsciiQRCode(block(5, row));
        QVERIFY(image);
        const struct { int column; bool upper; bool lower; } cells[] = {
            {0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
        for (const auto &cell : cells) {
            // Offsets 0 and 3 are the outer pixels of a module. Down the row, y 0 to 3 is the
            // upper module and 4 to 7 the lower.
            for (int dx : {0, 3}) {
                const int x = cell.column * 4 + dx;
                QCOMPARE(isBlack(*image, x, 0), cell.upper);
                QCOMPARE(isBlack(*image, x, 3), cell.upper);
                QCOMPARE(isBlack(*image, x, 4), cell.lower);
                QCOMPARE(isBlack(*image, x, 7), cell.lower);
            }
        }
    }

    // Trimming each line would pull a row that starts with light modules to
    // the left edge; only what the whole block is indented by goes.
    void theBlockKeepsItsShape()
    {
        const QString dark = u"  ███████████"_s;
        const QString light = u"     █ █ █ █ █ █"_s;
        const auto image = AsciiQrCode::parseAsciiQRCode(lines({dark, light, dark, dark, dark}));
        QVERIFY(image);
        // The common indent is 2. The light row is 16 characters long, 14 after the cut, and its
        // first glyph moves from column 5 to column 3, which is x = 12. Trimmed by itself it would
        // be only 11 wide.
        QCOMPARE(image->width(), 14 * 4);
        QVERIFY(isBlack(*image, 0, 0));
        QVERIFY(!isBlack(*image, 0, 8));
        QVERIFY(!isBlack(*image, 2 * 4, 8));
        QVERIFY(isBlack(*image, 3 * 4, 8));
    }

    void successPhrasesInAnyCase_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("success");
        QTest::newRow("english, mixed case") << u"Login SuccessFully completed"_s << true;
        QTest::newRow("logged in") << u"微信登录成功"_s << true;
        QTest::newRow("connected") << u"连接成功"_s << true;
        QTest::newRow("waiting") << u"Waiting for the scan..."_s << false;
    }

    void successPhrasesInAnyCase()
    {
        QFETCH(QString, output);
        QFETCH(bool, success);
        QCOMPARE(WeixinLoginOutput::reportsSuccess(output), success);
    }
};

QTEST_GUILESS_MAIN(tst_WeixinQrCode)
#include "tst_WeixinQrCode.moc"
