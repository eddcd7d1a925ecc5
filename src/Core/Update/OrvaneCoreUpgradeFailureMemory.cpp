/*
 * Converts the failure record to compact JSON and back, with the date handled by UpgradeRecordDate
 * in both directions. Both methods must use the same four keys, because decoding rejects a record
 * that lacks one of them.
 */
#include "OrvaneCoreUpgradeFailureMemory.h"

#include "UpgradeRecordDate.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

QByteArray OrvaneCoreUpgradeFailureMemory::encode() const
{
    const QJsonObject object{
        {QStringLiteral("targetVersion"), targetVersion},
        {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("failureCount"), failureCount},
        {QStringLiteral("lastFailure"), UpgradeRecordDate::encode(lastFailure)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<OrvaneCoreUpgradeFailureMemory> OrvaneCoreUpgradeFailureMemory::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue target = object.value(QStringLiteral("targetVersion"));
    const QJsonValue app = object.value(QStringLiteral("appVersion"));
    const QJsonValue count = object.value(QStringLiteral("failureCount"));
    const std::optional<QDateTime> last = UpgradeRecordDate::decode(object.value(QStringLiteral("lastFailure")));
    // Missing keys yield undefined values, which fail these type checks, so partial records are
    // refused as a whole.
    if (!target.isString() || !app.isString() || !count.isDouble() || !last)
        return std::nullopt;
    const double countValue = count.toDouble();
    // JSON has one number type, so whole numbers are told apart here: 2.0 passes and 2.5 is
    // refused.
    if (std::floor(countValue) != countValue)
        return std::nullopt;
    return OrvaneCoreUpgradeFailureMemory{target.toString(), app.toString(), qint64(countValue), *last};
}
