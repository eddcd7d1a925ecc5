#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>

class QJsonValue;

// Typed reads of one key of a decoded JSON object. A key that is not there or
// holds null reads as nothing from an optional reader and as missing from a
// required one; a present value of another type is an error. A failure names
// the key and what is wrong with it, e.g. `key "id" is missing`.
namespace JsonFieldReaders {

// A key that is not there or holds null.
bool isAbsent(const QJsonValue &value);

// A number that is a whole qint64 exactly; fractions and out-of-range values read as nothing.
std::optional<qint64> integerValue(const QJsonValue &value);
// A whole number no larger than 9e15 either way, the range a JavaScript peer
// holds exactly; 60.5 and 1e16 read as nothing.
std::optional<qint64> safeIntegerValue(const QJsonValue &value);

// The 36-character 8-4-4-4-12 form in either case; the nil UUID is refused.
std::optional<QUuid> uuidFromText(const QString &text);

std::expected<std::optional<QString>, QString> optionalString(const QJsonObject &object, const char *key);
std::expected<QString, QString> requiredString(const QJsonObject &object, const char *key);
// Whole numbers as integerValue reads them.
std::expected<std::optional<qint64>, QString> optionalInteger(const QJsonObject &object, const char *key);
std::expected<qint64, QString> requiredInteger(const QJsonObject &object, const char *key);
std::expected<std::optional<bool>, QString> optionalBool(const QJsonObject &object, const char *key);
std::expected<bool, QString> requiredBool(const QJsonObject &object, const char *key);
// Any number, fractions too.
std::expected<std::optional<double>, QString> optionalNumber(const QJsonObject &object, const char *key);
std::expected<std::optional<QJsonObject>, QString> optionalObject(const QJsonObject &object, const char *key);
// Arrays whose every element has the type; one element of another type fails the read.
std::expected<std::optional<QList<qint64>>, QString> optionalIntegerList(const QJsonObject &object, const char *key);
std::expected<std::optional<QStringList>, QString> optionalStringList(const QJsonObject &object, const char *key);
// Text as uuidFromText reads it.
std::expected<QUuid, QString> requiredUuid(const QJsonObject &object, const char *key);

// The error of the first failed read among several, in the order given; none when all succeeded.
template <typename... Reads>
std::optional<QString> firstError(const Reads &...reads)
{
    std::optional<QString> error;
    const auto note = [&error](const auto &read) {
        if (!error && !read)
            error = read.error();
    };
    (note(reads), ...);
    return error;
}

// Every element of an array as an object; none when it is no array or any element is no object.
std::optional<QList<QJsonObject>> objectList(const QJsonValue &value);

} // namespace JsonFieldReaders
