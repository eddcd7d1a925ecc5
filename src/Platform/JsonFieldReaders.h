#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

class QJsonValue;

// Typed reads of one key of a decoded JSON object. A failure names the key and
// what is wrong with it, e.g. `key "id" is missing`.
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

std::expected<QString, QString> requiredString(const QJsonObject &object, const char *key);
// Absent or null reads as nothing; a present value of another type is an error.
std::expected<std::optional<QString>, QString> optionalString(const QJsonObject &object, const char *key);
// A whole number as integerValue reads it; an error when it is missing or not one.
std::expected<qint64, QString> requiredWholeNumber(const QJsonObject &object, const char *key);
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
