#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The JSON form of the run status and history records: absent optionals are
// left out on writing; on reading they may be missing but never mistyped.
namespace GatewaySnapshotJson {

void insertDate(QJsonObject &object, const char *key, const std::optional<QDateTime> &date);
void insertText(QJsonObject &object, const char *key, const std::optional<QString> &text);

bool readOptional(const QJsonObject &object, const char *key, std::optional<QString> &out);
bool readOptional(const QJsonObject &object, const char *key, std::optional<bool> &out);
bool readOptional(const QJsonObject &object, const char *key, std::optional<QDateTime> &out);

} // namespace GatewaySnapshotJson
