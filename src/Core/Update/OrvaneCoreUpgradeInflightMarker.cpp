/*
 * Converts the marker for a running upgrade to compact JSON and back, using the same three keys
 * and the shared date helper on both sides. Decoding gives a full marker or nothing.
 */
#include "OrvaneCoreUpgradeInflightMarker.h"

#include "UpgradeRecordDate.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray OrvaneCoreUpgradeInflightMarker::encode() const
{
    const QJsonObject object{
        {QStringLiteral("targetVersion"), targetVersion},
        {QStringLiteral("backupRoot"), backupRoot},
        {QStringLiteral("startedAt"), UpgradeRecordDate::encode(startedAt)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<OrvaneCoreUpgradeInflightMarker> OrvaneCoreUpgradeInflightMarker::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue target = object.value(QStringLiteral("targetVersion"));
    const QJsonValue root = object.value(QStringLiteral("backupRoot"));
    const std::optional<QDateTime> started = UpgradeRecordDate::decode(object.value(QStringLiteral("startedAt")));
    // Malformed JSON has already left as a non-object; this refuses absent keys, wrong types and
    // unreadable dates. Empty strings still pass.
    if (!target.isString() || !root.isString() || !started)
        return std::nullopt;
    return OrvaneCoreUpgradeInflightMarker{target.toString(), root.toString(), *started};
}
