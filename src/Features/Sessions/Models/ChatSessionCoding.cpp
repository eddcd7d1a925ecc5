#include "Features/Sessions/Models/ChatSessionCoding.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Platform/IsoDateText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>


namespace ChatSessionCoding {

namespace {
using Error = std::unexpected<QString>;

Error keyError(const char *key, const char *what)
{
    return Error(QStringLiteral("key \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
}

std::expected<QJsonValue, QString> requiredValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return keyError(key, "is missing");
    return value;
}

bool isAsciiDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool isHexDigit(QChar ch)
{
    return isAsciiDigit(ch) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))
           || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
}
}

// Sessions embed their messages, so both are written the way messages are.
QString uuidText(const QUuid &uuid)
{
    return ChatMessage::uuidText(uuid);
}

QString dateText(const QDateTime &date)
{
    return ChatMessage::dateText(date);
}

QByteArray encode(const QJsonValue &value)
{
    const QByteArray compact = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                               : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // Outside strings compact JSON never contains "/", so this only touches string contents.
    const qsizetype slashes = compact.count('/');
    if (slashes == 0)
        return compact;
    QByteArray bytes(compact.size() + slashes, Qt::Uninitialized);
    char *out = bytes.data();
    for (const char ch : compact) {
        if (ch == '/')
            *out++ = '\\';
        *out++ = ch;
    }
    return bytes;
}

void insertIfPresent(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

std::expected<bool, QString> requiredBool(const QJsonObject &object, const char *key)
{
    auto value = requiredValue(object, key);
    if (!value)
        return Error(value.error());
    if (!value->isBool())
        return keyError(key, "is not a boolean");
    return value->toBool();
}

std::expected<qint64, QString> requiredInteger(const QJsonObject &object, const char *key)
{
    auto value = requiredValue(object, key);
    if (!value)
        return Error(value.error());
    const auto number = JsonFieldReaders::safeIntegerValue(*value);
    if (!number)
        return keyError(key, "is not an integer");
    return *number;
}

std::expected<QUuid, QString> requiredUuid(const QJsonObject &object, const char *key)
{
    auto text = requiredString(object, key);
    if (!text)
        return Error(text.error());
    auto uuid = uuidFromText(*text);
    if (!uuid)
        return keyError(key, "is not a UUID");
    return *uuid;
}

std::expected<QDateTime, QString> requiredDate(const QJsonObject &object, const char *key)
{
    auto text = requiredString(object, key);
    if (!text)
        return Error(text.error());
    auto date = dateFromText(*text);
    if (!date)
        return keyError(key, "is not an ISO-8601 date in whole seconds");
    return *date;
}


std::optional<QUuid> uuidFromText(const QString &text)
{
    // An index of ten thousand chats reads as many ids: the plain canonical
    // form is checked by hand, anything else goes through the pattern.
    bool plain = text.size() == 36;
    for (qsizetype at = 0; plain && at < 36; ++at)
        plain = at == 8 || at == 13 || at == 18 || at == 23 ? text[at] == QLatin1Char('-') : isHexDigit(text[at]);
    if (plain)
        return QUuid::fromString(text);
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!canonical.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QDateTime> dateFromText(const QString &text)
{
    // An index of ten thousand chats reads as many dates: the usual form is
    // built from its digits, anything else takes the general path below.
    if (text.size() == 20) {
        if (auto date = IsoDateText::fromFixedUtcText(text))
            return date;
    }
    static const QRegularExpression wholeSeconds(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!wholeSeconds.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace ChatSessionCoding
