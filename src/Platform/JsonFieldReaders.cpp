#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace JsonFieldReaders {

namespace {
std::unexpected<QString> keyError(const char *key, const char *what)
{
    return std::unexpected(QStringLiteral("key \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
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
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() || text.size() != 36)
        return std::nullopt;
    return uuid;
}

std::expected<std::optional<QString>, QString> optionalString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return std::optional<QString>();
    if (!value.isString())
        return keyError(key, "is not a string");
    return std::optional<QString>(value.toString());
}

std::expected<qint64, QString> requiredWholeNumber(const QJsonObject &object, const char *key)
{
    if (const std::optional<qint64> value = integerValue(object.value(QLatin1String(key))))
        return *value;
    return keyError(key, "is not a whole number");
}

std::expected<QString, QString> requiredString(const QJsonObject &object, const char *key)
{
    auto text = optionalString(object, key);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return keyError(key, "is missing");
    return **text;
}

std::expected<QUuid, QString> requiredUuid(const QJsonObject &object, const char *key)
{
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
    QList<QJsonObject> objects;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

} // namespace JsonFieldReaders
