/*
 * Checks the readers that take typed values out of JSON and return either the value or an error
 * text naming the key. The tests go from bare values, through keys of an object, to picking the
 * first of several errors and to UUIDs. In the table of typed reads, outcomeOf turns each result
 * into one string through the matching text overload, so readers with different result types can
 * share one column of expected outcomes.
 */
#include "Platform/JsonFieldReaders.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTest>

#include <functional>
#include <limits>

using namespace JsonFieldReaders;

namespace {

// One overload for each value type that the table's readers return, so outcomeOf can call text
// without knowing the type. They must stand before the templates: for built-in types such as bool
// and qint64 a template finds only the overloads declared ahead of it.
QString text(const QString &value)
{
    return value;
}
QString text(qint64 value)
{
    return QString::number(value);
}
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
// QString::number keeps six significant digits by default, enough for the 1.5 in the table; an
// expected value with more digits would come out rounded.
QString text(double value)
{
    return QString::number(value);
}
// The compact form has no spaces or line breaks, so an object with a = 1 reads {"a":1}.
QString text(const QJsonObject &value)
{
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}
QString text(const QStringList &value)
{
    return value.join(u',');
}
// The list 1, 2 gives "1,2". An empty list gives an empty text, which keeps it apart from "none".
QString text(const QList<qint64> &value)
{
    QStringList numbers;
    for (const qint64 number : value)
        numbers.append(QString::number(number));
    return numbers.join(u',');
}

// Serves the required readers, which have two outcomes: an error or a value.
template <typename T>
QString outcomeOf(const std::expected<T, QString> &read)
{
    if (!read)
        return QStringLiteral("error: ") + read.error();
    return text(*read);
}

// Being more specialised, this overload wins over the one above when the result holds an optional.
// It adds a third outcome, "none", for a read that succeeded without finding a value. The first
// star opens the expected, the second the optional.
template <typename T>
QString outcomeOf(const std::expected<std::optional<T>, QString> &read)
{
    if (!read)
        return QStringLiteral("error: ") + read.error();
    return *read ? text(**read) : QStringLiteral("none");
}

} // namespace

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
        // Too large for 32 bits but below 2^53, so a double holds it exactly.
        QTest::newRow("milliseconds") << QJsonValue(1767225600123.0) << true << qint64(1767225600123);
        QTest::newRow("fraction") << QJsonValue(1.5) << false << qint64(0);
        // A whole number, yet above the qint64 maximum of about 9.22e18. It has to be refused
        // before the conversion, as converting an out-of-range double is undefined.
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
        // Rows that are not readable carry 0 as a filler, so the value is compared only after a
        // successful read.
        if (readable)
            QCOMPARE(*read, expected);
    }

    void safeIntegerValueStaysWithinJavaScriptRange_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("readable");
        QTest::newRow("whole") << QJsonValue(60) << true;
        // JavaScript's safe integers end at 2^53 - 1 = 9007199254740991 on both sides of zero, so
        // -9.0e15 is just inside. The next row, 1.0e16, would fit a qint64 and is refused all the
        // same.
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
        // The key "empty" is present but null, and null is treated like an absent key: the
        // required read calls it missing, the optional read gives nullopt. A number is an error
        // for both, so a wrong type is not mistaken for absence.
        const QJsonObject object{{"name", "a"}, {"empty", QJsonValue::Null}, {"number", 3}};
        QCOMPARE(requiredString(object, "name").value(), QStringLiteral("a"));
        QCOMPARE(requiredString(object, "absent").error(), QStringLiteral("key \"absent\" is missing"));
        QCOMPARE(requiredString(object, "empty").error(), QStringLiteral("key \"empty\" is missing"));
        QCOMPARE(requiredString(object, "number").error(), QStringLiteral("key \"number\" is not a string"));
        QCOMPARE(optionalString(object, "absent").value(), std::nullopt);
        QCOMPARE(optionalString(object, "empty").value(), std::nullopt);
        QVERIFY(!optionalString(object, "number"));
    }

    // Every typed read, one key at a time: what it reads, when it reads
    // nothing, and the error that names the key.
    void typedReadsTellAbsentFromWrongType_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("outcome");
        // Undefined marks a row whose key is left out of the object, while null below is a key
        // that is present with a null value.
        const QJsonValue absent(QJsonValue::Undefined);
        const QJsonValue null;
        QTest::newRow("string") << "string" << QJsonValue("a") << "a";
        QTest::newRow("string, null") << "string" << null << "none";
        QTest::newRow("string, absent") << "string" << absent << "none";
        QTest::newRow("string, number") << "string" << QJsonValue(3) << "error: key \"k\" is not a string";
        QTest::newRow("integer") << "integer" << QJsonValue(42) << "42";
        QTest::newRow("integer, null") << "integer" << null << "none";
        QTest::newRow("integer, fraction") << "integer" << QJsonValue(1.5) << "error: key \"k\" is not an integer";
        QTest::newRow("integer, beyond qint64") << "integer" << QJsonValue(1e20) << "error: key \"k\" is not an integer";
        QTest::newRow("integer, text") << "integer" << QJsonValue("7") << "error: key \"k\" is not an integer";
        QTest::newRow("required integer") << "required integer" << QJsonValue(-3) << "-3";
        QTest::newRow("required integer, absent") << "required integer" << absent << "error: key \"k\" is missing";
        QTest::newRow("required integer, null") << "required integer" << null << "error: key \"k\" is missing";
        QTest::newRow("required integer, text") << "required integer" << QJsonValue("1") << "error: key \"k\" is not an integer";
        QTest::newRow("bool") << "bool" << QJsonValue(false) << "false";
        QTest::newRow("bool, null") << "bool" << null << "none";
        QTest::newRow("bool, number") << "bool" << QJsonValue(1) << "error: key \"k\" is not a boolean";
        QTest::newRow("required bool") << "required bool" << QJsonValue(true) << "true";
        QTest::newRow("required bool, absent") << "required bool" << absent << "error: key \"k\" is missing";
        QTest::newRow("number") << "number" << QJsonValue(1.5) << "1.5";
        QTest::newRow("number, absent") << "number" << absent << "none";
        QTest::newRow("number, text") << "number" << QJsonValue("1") << "error: key \"k\" is not a number";
        QTest::newRow("object") << "object" << QJsonValue(QJsonObject{{"a", 1}}) << "{\"a\":1}";
        QTest::newRow("object, null") << "object" << null << "none";
        QTest::newRow("object, array") << "object" << QJsonValue(QJsonArray()) << "error: key \"k\" is not an object";
        QTest::newRow("integer list") << "integer list" << QJsonValue(QJsonArray{1, 2}) << "1,2";
        // An empty array is a list that was read, so its outcome is an empty text and not "none".
        QTest::newRow("integer list, empty") << "integer list" << QJsonValue(QJsonArray()) << "";
        QTest::newRow("integer list, null") << "integer list" << null << "none";
        // One bad element fails the whole list; it is not skipped and the good ones are not
        // returned. The text differs from the one for a value that is no array.
        QTest::newRow("integer list, a fraction") << "integer list" << QJsonValue(QJsonArray{1, 1.5})
                                                  << "error: key \"k\" holds a value that is not an integer";
        QTest::newRow("integer list, no array") << "integer list" << QJsonValue(3) << "error: key \"k\" is not an array";
        QTest::newRow("string list") << "string list" << QJsonValue(QJsonArray{"a", "b"}) << "a,b";
        QTest::newRow("string list, absent") << "string list" << absent << "none";
        QTest::newRow("string list, a number") << "string list" << QJsonValue(QJsonArray{"a", 1})
                                               << "error: key \"k\" holds a value that is not a string";
        // Null means absent only for the key itself. As an element it is a value of the wrong
        // type.
        QTest::newRow("string list, a null element") << "string list" << QJsonValue(QJsonArray{"a", QJsonValue()})
                                                     << "error: key \"k\" holds a value that is not a string";
        QTest::newRow("string list, text") << "string list" << QJsonValue("a") << "error: key \"k\" is not an array";
    }
    void typedReadsTellAbsentFromWrongType()
    {
        QFETCH(QString, reader);
        QFETCH(QJsonValue, value);
        QFETCH(QString, outcome);
        // The extra key keeps the object from being empty, so an absent "k" is tested among other
        // content.
        QJsonObject object{{"other", 1}};
        if (!value.isUndefined())
            object.insert(QStringLiteral("k"), value);
        // Maps the reader name of a row to its call. The lambdas hold the object by reference, so
        // they must run before this function returns; only the one named by the row is called.
        const QHash<QString, std::function<QString()>> reads{
            {"string", [&] { return outcomeOf(optionalString(object, "k")); }},
            {"integer", [&] { return outcomeOf(optionalInteger(object, "k")); }},
            {"required integer", [&] { return outcomeOf(requiredInteger(object, "k")); }},
            {"bool", [&] { return outcomeOf(optionalBool(object, "k")); }},
            {"required bool", [&] { return outcomeOf(requiredBool(object, "k")); }},
            {"number", [&] { return outcomeOf(optionalNumber(object, "k")); }},
            {"object", [&] { return outcomeOf(optionalObject(object, "k")); }},
            {"integer list", [&] { return outcomeOf(optionalIntegerList(object, "k")); }},
            {"string list", [&] { return outcomeOf(optionalStringList(object, "k")); }},
        };
        // An unknown name would yield an empty std::function, and calling that throws. This turns
        // a typo in the table into an ordinary test failure.
        QVERIFY(reads.contains(reader));
        QCOMPARE(reads.value(reader)(), outcome);
    }

    // The order of the arguments decides, not the order of the reads: number is read before
    // absent, yet firstError(name, absent, number) gives absent's error. Results of different
    // value types can be passed together, and nullopt means that none of them failed.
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
        // QUuid itself parses text in braces, so parsing alone does not enforce the canonical
        // form.
        QTest::newRow("braces") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" << false;
        // Well formed but refused. QUuid also stands for unparsable text by its null value, which
        // is this same UUID.
        QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << false;
        QTest::newRow("not hex") << "6G9619FF-8B86-D011-B42D-00C04FC964FF" << false;
        // The last group has 11 digits instead of 12.
        QTest::newRow("short") << "6F9619FF-8B86-D011-B42D-00C04FC964F" << false;
    }
    void uuidsNeedTheCanonicalForm()
    {
        // This local hides the text helpers from the top of the file inside the function.
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QCOMPARE(uuidFromText(text).has_value(), readable);
        // The same text goes through the object reader, which must agree with uuidFromText and
        // reports one and the same error for every malformed row.
        const auto read = requiredUuid(QJsonObject{{"id", text}}, "id");
        QCOMPARE(read.has_value(), readable);
        if (!readable)
            QCOMPARE(read.error(), QStringLiteral("key \"id\" is not a UUID"));
    }
};

QTEST_GUILESS_MAIN(tst_JsonFieldReaders)
#include "tst_JsonFieldReaders.moc"
