/*
 * Writes optional fields into JSON objects and reads them back by type. The readers return false
 * for a value of the wrong type and true for a missing key, which leaves `out` as it was, so a
 * default must be set beforehand.
 */
#include "GatewaySnapshotJson.h"

#include "GatewayProtocolTimestamp.h"
#include "Platform/IsoDateText.h"

namespace GatewaySnapshotJson {

void insertDate(QJsonObject &object, const char *key, const std::optional<QDateTime> &date)
{
    // Snapshot records keep milliseconds.
    if (date)
        object.insert(QLatin1String(key), IsoDateText::milliseconds(*date));
}

void insertText(QJsonObject &object, const char *key, const std::optional<QString> &text)
{
    if (text)
        object.insert(QLatin1String(key), *text);
}

bool readOptional(const QJsonObject &object, const char *key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    // An explicit null is not undefined, so it fails here like any other wrong type.
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readOptional(const QJsonObject &object, const char *key, std::optional<bool> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool readOptional(const QJsonObject &object, const char *key, std::optional<QDateTime> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    // Only strings are tried, so a number fails here although date accepts one; unlike in the
    // other readers, a failed read clears `out`.
    out = value.isString() ? GatewayProtocolTimestamp::date(value) : std::nullopt;
    return out.has_value();
}

} // namespace GatewaySnapshotJson
