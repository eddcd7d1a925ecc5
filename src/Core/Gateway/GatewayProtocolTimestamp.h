#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <optional>

// Timestamps as the gateway writes them: seconds or milliseconds since 1970
// (1e11 and above are milliseconds), or ISO 8601 date-times with a zone.
namespace GatewayProtocolTimestamp {
std::optional<QDateTime> date(const QJsonValue &value);
}
