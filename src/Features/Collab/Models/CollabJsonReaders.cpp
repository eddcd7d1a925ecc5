/*
 * Reads typed fields from a JSON object and reports a failure as a text that names the key. The
 * optional readers return an empty optional for an absent value and an error for one of the wrong
 * type; the required ones build on them and make absence an error too.
 */
#include "Features/Collab/Models/CollabJsonReaders.h"

#include <QJsonArray>
#include <QJsonValue>

namespace CollabJsonReaders {

namespace {

// The key "id" with "is missing" gives: key "id" is missing.
std::unexpected<QString> keyError(const char *key, const char *what)
{
    return std::unexpected(QStringLiteral("key \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
}

} // namespace

std::expected<std::optional<qint64>, QString> optionalInteger(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return std::optional<qint64>();
    const auto integer = JsonFieldReaders::integerValue(value);
    if (!integer)
        return keyError(key, "is not an integer");
    return integer;
}

std::expected<qint64, QString> requiredInteger(const QJsonObject &object, const char *key)
{
    const auto integer = optionalInteger(object, key);
    if (!integer)
        return std::unexpected(integer.error());
    // Looks inside the expected: the reader succeeded but found no value.
    if (!*integer)
        return keyError(key, "is missing");
    return **integer;
}

std::expected<std::optional<bool>, QString> optionalBool(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return std::optional<bool>();
    // Nothing is converted, so the number 1 or the text "true" is an error.
    if (!value.isBool())
        return keyError(key, "is not a boolean");
    return std::optional<bool>(value.toBool());
}

std::expected<bool, QString> requiredBool(const QJsonObject &object, const char *key)
{
    const auto flag = optionalBool(object, key);
    if (!flag)
        return std::unexpected(flag.error());
    if (!*flag)
        return keyError(key, "is missing");
    return **flag;
}

std::expected<std::optional<double>, QString> optionalNumber(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return std::optional<double>();
    // Qt reports whole numbers as doubles too, so 3 is accepted and read as 3.0.
    if (!value.isDouble())
        return keyError(key, "is not a number");
    return std::optional<double>(value.toDouble());
}

std::expected<std::optional<QList<qint64>>, QString> optionalIntegerList(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return std::optional<QList<qint64>>();
    if (!value.isArray())
        return keyError(key, "is not an array");
    QList<qint64> integers;
    // One bad element fails the whole list. An empty array gives an empty list, which differs from
    // the empty optional for an absent key.
    for (const QJsonValue &element : value.toArray()) {
        const auto integer = JsonFieldReaders::integerValue(element);
        if (!integer)
            return keyError(key, "holds a value that is not an integer");
        integers.append(*integer);
    }
    return std::optional(integers);
}

std::expected<std::optional<QStringList>, QString> optionalStringList(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return std::optional<QStringList>();
    if (!value.isArray())
        return keyError(key, "is not an array");
    QStringList texts;
    for (const QJsonValue &element : value.toArray()) {
        // The array ["a", 5] is an error; "a" alone is not returned.
        if (!element.isString())
            return keyError(key, "holds a value that is not a string");
        texts.append(element.toString());
    }
    return std::optional(texts);
}

} // namespace CollabJsonReaders
