/*
 * Reads typed values from a QJsonObject and reports failures as text in std::expected instead of
 * throwing. The optional readers pass a conversion to optionalValue() or optionalList(), which
 * tell three outcomes apart: a value, nothing for an absent key, and an error for a wrong type.
 * The required readers run the optional one and let required() turn nothing into an error.
 * requiredUuid() builds on requiredString() in the same way.
 */
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace JsonFieldReaders {

namespace {

std::unexpected<QString> keyError(const char *key, const char *what)
{
    // Both texts go into one arg() call, so a "%2" inside a key is not taken for a placeholder.
    return std::unexpected(QStringLiteral("key \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
}

// The value of an optional read, or missing for a required one.
template <typename T>
std::expected<T, QString> required(std::expected<std::optional<T>, QString> read, const char *key)
{
    // The error must be ruled out first, since looking into a failed read is undefined. After that
    // the first * opens the expected and the second the optional.
    if (!read)
        return std::unexpected(read.error());
    if (!*read)
        return keyError(key, "is missing");
    return std::move(**read);
}

// Reads a present value with `convert`, which answers nothing for a value of another type.
template <typename Convert>
auto optionalValue(const QJsonObject &object, const char *key, const char *wrongType, Convert convert)
    -> std::expected<decltype(convert(QJsonValue())), QString>
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Absence is settled before `convert` runs, so an empty answer from it further down can only
    // mean a wrong type. The value returned here is an empty optional of the type `convert` gives.
    if (isAbsent(value))
        return decltype(convert(QJsonValue()))();
    auto converted = convert(value);
    if (!converted)
        return keyError(key, wrongType);
    return converted;
}

// Reads an array whose elements `convert` all takes.
template <typename List, typename Convert>
std::expected<std::optional<List>, QString> optionalList(const QJsonObject &object, const char *key,
                                                         const char *wrongElement, Convert convert)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return std::optional<List>();
    if (!value.isArray())
        return keyError(key, "is not an array");
    // An empty array gives an empty list, which callers can tell from the nothing of an absent
    // key.
    List list;
    for (const QJsonValue &element : value.toArray()) {
        const auto converted = convert(element);
        // A null element fails the read as well: null counts as absent for the key, not inside the
        // array.
        if (!converted)
            return keyError(key, wrongElement);
        list.append(*converted);
    }
    return std::optional(list);
}

std::optional<QString> stringValue(const QJsonValue &value)
{
    // The type is asked first because toString() answers an empty string for other types, which
    // would look like a real value.
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger answers its default for fractions and out-of-range values.
    const qint64 a = value.toInteger(0);
    // Two reads with different defaults show whether a default was used: 2.5 gives 0 and 1 and is
    // refused, while a real 0 gives 0 both times.
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

std::optional<qint64> safeIntegerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Infinity and NaN are ruled out first. The limit lies below 2^53, about 9.007e15, up to which
    // a double holds each whole number, and it keeps the cast to qint64 in range.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    const QUuid uuid = QUuid::fromString(text);
    // fromString() answers the nil UUID for text it cannot read, so one test covers both. The
    // length refuses the form in braces, which has 38 characters.
    if (uuid.isNull() || text.size() != 36)
        return std::nullopt;
    return uuid;
}

std::expected<std::optional<QString>, QString> optionalString(const QJsonObject &object, const char *key)
{
    return optionalValue(object, key, "is not a string", stringValue);
}

std::expected<QString, QString> requiredString(const QJsonObject &object, const char *key)
{
    // An empty string is a present value and passes.
    return required(optionalString(object, key), key);
}

std::expected<std::optional<qint64>, QString> optionalInteger(const QJsonObject &object, const char *key)
{
    return optionalValue(object, key, "is not an integer", integerValue);
}

std::expected<qint64, QString> requiredInteger(const QJsonObject &object, const char *key)
{
    return required(optionalInteger(object, key), key);
}

std::expected<std::optional<bool>, QString> optionalBool(const QJsonObject &object, const char *key)
{
    return optionalValue(object, key, "is not a boolean", [](const QJsonValue &value) {
        // Nothing is converted: 0, 1 and "true" are errors, not booleans.
        return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
    });
}

std::expected<bool, QString> requiredBool(const QJsonObject &object, const char *key)
{
    return required(optionalBool(object, key), key);
}

std::expected<std::optional<double>, QString> optionalNumber(const QJsonObject &object, const char *key)
{
    return optionalValue(object, key, "is not a number", [](const QJsonValue &value) {
        // Whole numbers pass too, as doubles, so one beyond 2^53 may come back rounded.
        return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
    });
}

std::expected<std::optional<QJsonObject>, QString> optionalObject(const QJsonObject &object, const char *key)
{
    return optionalValue(object, key, "is not an object", [](const QJsonValue &value) {
        return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
    });
}

std::expected<std::optional<QList<qint64>>, QString> optionalIntegerList(const QJsonObject &object, const char *key)
{
    return optionalList<QList<qint64>>(object, key, "holds a value that is not an integer", integerValue);
}

std::expected<std::optional<QStringList>, QString> optionalStringList(const QJsonObject &object, const char *key)
{
    return optionalList<QStringList>(object, key, "holds a value that is not a string", stringValue);
}

std::expected<QUuid, QString> requiredUuid(const QJsonObject &object, const char *key)
{
    // A missing key or a value that is no string keeps the error requiredString() gave; the UUID
    // error is for text of the wrong form.
    auto text = requiredString(object, key);
    if (!text)
        return std::unexpected(text.error());
    const auto uuid = uuidFromText(*text);
    if (!uuid)
        return keyError(key, "is not a UUID");
    return *uuid;
}

std::optional<QList<QJsonObject>> objectList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    // An empty array gives an empty list, not nothing. No error text is made here, so the caller
    // has to word its own.
    QList<QJsonObject> objects;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

} // namespace JsonFieldReaders
