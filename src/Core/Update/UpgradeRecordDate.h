#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <optional>

// The upgrade records' date form: seconds, with fraction, since
// 2001-01-01 00:00:00 UTC, as a JSON number.
namespace UpgradeRecordDate {
QJsonValue encode(const QDateTime &date);
// None for anything but a number (an ISO text included).
std::optional<QDateTime> decode(const QJsonValue &value);
}
