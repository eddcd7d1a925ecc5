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
// The same from ASCII bytes, in the canonical form only.
std::optional<QUuid> uuidFromText(QByteArrayView text);
std::optional<QDateTime> dateFromText(const QString &text);

// The keys a session file and its index entry both carry (ChatSession and
// ChatSessionMetadata), written and read the same way for both.
template <typename Record>
QJsonObject sharedFields(const Record &record)
{
    QJsonObject object{
        {QStringLiteral("id"), uuidText(record.id)},
        {QStringLiteral("agentId"), record.agentId},
        {QStringLiteral("title"), record.title},
        {QStringLiteral("createdAt"), dateText(record.createdAt)},
        {QStringLiteral("updatedAt"), dateText(record.updatedAt)},
        {QStringLiteral("isPinned"), record.isPinned},
        {QStringLiteral("isArchived"), record.isArchived},
    };
    insertIfPresent(object, "projectId", record.projectId);
    insertIfPresent(object, "projectRoot", record.projectRoot);
    insertIfPresent(object, "projectDisplayName", record.projectDisplayName);
    return object;
}

template <typename Record>
std::expected<void, QString> readSharedFields(const QJsonObject &object, Record &record)
{
    const auto id = requiredUuid(object, "id");
    const auto agentId = requiredString(object, "agentId");
    const auto title = requiredString(object, "title");
    const auto createdAt = requiredDate(object, "createdAt");
    const auto updatedAt = requiredDate(object, "updatedAt");
    const auto isPinned = requiredBool(object, "isPinned");
    const auto isArchived = requiredBool(object, "isArchived");
    const auto projectId = optionalString(object, "projectId");
    const auto projectRoot = optionalString(object, "projectRoot");
    const auto projectDisplayName = optionalString(object, "projectDisplayName");
    if (auto error = JsonFieldReaders::firstError(id, agentId, title, createdAt, updatedAt, isPinned, isArchived,
                                                  projectId, projectRoot, projectDisplayName))
        return std::unexpected(*error);

    record.id = *id;
    record.agentId = *agentId;
    record.title = *title;
    record.createdAt = *createdAt;
    record.updatedAt = *updatedAt;
    record.isPinned = *isPinned;
    record.isArchived = *isArchived;
    record.projectId = *projectId;
    record.projectRoot = *projectRoot;
    record.projectDisplayName = *projectDisplayName;
    return {};
}

} // namespace ChatSessionCoding
