#pragma once

#include "Platform/JsonFieldReaders.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// Typed reads of one key for the engine's strict records, beside the
// platform's text readers. Absent or null reads as nothing; a present value of
// the wrong type is an error naming the key.
namespace CollabJsonReaders {

using JsonFieldReaders::firstError;
using JsonFieldReaders::isAbsent;
using JsonFieldReaders::objectList;
using JsonFieldReaders::optionalString;
using JsonFieldReaders::requiredString;

std::expected<std::optional<qint64>, QString> optionalInteger(const QJsonObject &object, const char *key);
std::expected<qint64, QString> requiredInteger(const QJsonObject &object, const char *key);
std::expected<std::optional<bool>, QString> optionalBool(const QJsonObject &object, const char *key);
std::expected<bool, QString> requiredBool(const QJsonObject &object, const char *key);
std::expected<std::optional<double>, QString> optionalNumber(const QJsonObject &object, const char *key);
// Arrays whose every element has the type; one element of another type fails the read.
std::expected<std::optional<QList<qint64>>, QString> optionalIntegerList(const QJsonObject &object, const char *key);
std::expected<std::optional<QStringList>, QString> optionalStringList(const QJsonObject &object, const char *key);

} // namespace CollabJsonReaders
