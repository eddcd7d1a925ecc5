/*
 * Feeds byte sequences to strictUtf8 and expects either the whole text or an empty optional, never
 * a partly decoded string.
 */
#include "Platform/StrictUtf8.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets Qt Test carry an optional string as a data column.
Q_DECLARE_METATYPE(std::optional<QString>)

// Text from bytes that must be UTF-8 throughout, to the last byte.
class tst_StrictUtf8 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("whole") << QByteArray("abc \xE2\x82\xAC") << std::optional(u"abc €"_s);
        // No bytes are valid input and give an empty text, which differs from the empty optional
        // that reports a failure.
        QTest::newRow("empty") << QByteArray() << std::optional(QString());
        QTest::newRow("an initial mark is skipped") << QByteArray("\xEF\xBB\xBFx") << std::optional(u"x"_s);
        QTest::newRow("cut off after two of three bytes") << QByteArray("abc\xE2\x82") << std::optional<QString>();
        QTest::newRow("cut off after one of four bytes") << QByteArray("abc\xF0") << std::optional<QString>();
        QTest::newRow("a stray continuation byte") << QByteArray("a\x82z") << std::optional<QString>();
        // These two bytes would spell a slash, which UTF-8 allows only in its one-byte form.
        QTest::newRow("an overlong form") << QByteArray("\xC0\xAF") << std::optional<QString>();
    }

    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(strictUtf8(bytes), text);
    }

    void anInitialMarkCanBeKept()
    {
        // Keeping the mark turns its three bytes into one U+FEFF; a cut-off ending is still
        // refused.
        QCOMPARE(strictUtf8("\xEF\xBB\xBFx", InitialByteOrderMark::Keep), std::optional(u"\uFEFFx"_s));
        QCOMPARE(strictUtf8("x\xE2\x82", InitialByteOrderMark::Keep), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(tst_StrictUtf8)
#include "tst_StrictUtf8.moc"
