#pragma once

#include "Platform/JsonFieldReaders.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

class QJsonValue;

// The JSON form shared by the chat session files: one line, sorted keys,
// "/" escaped, dates as "yyyy-MM-ddTHH:mm:ssZ", UUIDs upper case.
namespace ChatSessionCoding {

QString uuidText(const QUuid &uuid);
QString dateText(const QDateTime &date);
QByteArray encode(const QJsonValue &value);
// Optional text is written only when it is there.
void insertIfPresent(QJsonObject &object, const char *key, const std::optional<QString> &value);

// Readers: a present key of the wrong type is an error, like a missing required one.
using JsonFieldReaders::optionalString;
using JsonFieldReaders::requiredString;
std::expected<bool, QString> requiredBool(const QJsonObject &object, const char *key);
std::expected<qint64, QString> requiredInteger(const QJsonObject &object, const char *key);
// Canonical 8-4-4-4-12 text in either case.
std::expected<QUuid, QString> requiredUuid(const QJsonObject &object, const char *key);
// Whole seconds in UTC with the suffix Z, nothing else.
std::expected<QDateTime, QString> requiredDate(const QJsonObject &object, const char *key);

std::optional<QUuid> uuidFromText(const QString &text);
std::optional<QDateTime> dateFromText(const QString &text);

} // namespace ChatSessionCoding
