#include "Platform/JsonFieldReaders.h"

#include <QJsonValue>
#include <QTest>

#include <limits>

using namespace JsonFieldReaders;

class tst_JsonFieldReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integerValueTakesOnlyWholeNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("zero") << QJsonValue(0) << true << qint64(0);
        QTest::newRow("negative") << QJsonValue(-42) << true << qint64(-42);
        QTest::newRow("milliseconds") << QJsonValue(1767225600123.0) << true << qint64(1767225600123);
        QTest::newRow("fraction") << QJsonValue(1.5) << false << qint64(0);
        QTest::newRow("beyond qint64") << QJsonValue(1e20) << false << qint64(0);
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral("7")) << false << qint64(0);
        QTest::newRow("boolean") << QJsonValue(true) << false << qint64(0);
        QTest::newRow("null") << QJsonValue() << false << qint64(0);
    }
    void integerValueTakesOnlyWholeNumbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        QFETCH(qint64, expected);
        const auto read = integerValue(value);
        QCOMPARE(read.has_value(), readable);
        if (readable)
            QCOMPARE(*read, expected);
    }

    void safeIntegerValueStaysWithinJavaScriptRange_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("readable");
        QTest::newRow("whole") << QJsonValue(60) << true;
        QTest::newRow("at the bound") << QJsonValue(-9.0e15) << true;
        QTest::newRow("beyond the bound") << QJsonValue(1.0e16) << false;
        QTest::newRow("fraction") << QJsonValue(60.5) << false;
        QTest::newRow("text") << QJsonValue(QStringLiteral("60")) << false;
    }
    void safeIntegerValueStaysWithinJavaScriptRange()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        QCOMPARE(safeIntegerValue(value).has_value(), readable);
    }

    void stringsTellMissingFromWrongType()
    {
        const QJsonObject object{{"name", "a"}, {"empty", QJsonValue::Null}, {"number", 3}};
        QCOMPARE(requiredString(object, "name").value(), QStringLiteral("a"));
        QCOMPARE(requiredString(object, "absent").error(), QStringLiteral("key \"absent\" is missing"));
        QCOMPARE(requiredString(object, "empty").error(), QStringLiteral("key \"empty\" is missing"));
        QCOMPARE(requiredString(object, "number").error(), QStringLiteral("key \"number\" is not a string"));
        QCOMPARE(optionalString(object, "absent").value(), std::nullopt);
        QCOMPARE(optionalString(object, "empty").value(), std::nullopt);
        QVERIFY(!optionalString(object, "number"));
    }

    void firstErrorKeepsTheOrderGiven()
    {
        const QJsonObject object{{"name", "a"}, {"number", 3}};
        const auto name = requiredString(object, "name");
        const auto number = requiredString(object, "number");
        const auto absent = requiredUuid(object, "absent");
        QCOMPARE(firstError(name), std::nullopt);
        QCOMPARE(firstError(name, absent, number), absent.error());
        QCOMPARE(firstError(number, absent), number.error());
    }

    void uuidsNeedTheCanonicalForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("upper case") << "6F9619FF-8B86-D011-B42D-00C04FC964FF" << true;
        QTest::newRow("lower case") << "6f9619ff-8b86-d011-b42d-00c04fc964ff" << true;
        QTest::newRow("braces") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" << false;
        QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << false;
        QTest::newRow("not hex") << "6G9619FF-8B86-D011-B42D-00C04FC964FF" << false;
        QTest::newRow("short") << "6F9619FF-8B86-D011-B42D-00C04FC964F" << false;
    }
    void uuidsNeedTheCanonicalForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QCOMPARE(uuidFromText(text).has_value(), readable);
        const auto read = requiredUuid(QJsonObject{{"id", text}}, "id");
        QCOMPARE(read.has_value(), readable);
        if (!readable)
            QCOMPARE(read.error(), QStringLiteral("key \"id\" is not a UUID"));
    }
};

QTEST_GUILESS_MAIN(tst_JsonFieldReaders)
#include "tst_JsonFieldReaders.moc"
