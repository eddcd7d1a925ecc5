#include "Features/Sessions/Models/ChatSessionCoding.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Platform/HexDigit.h"
#include "Platform/IsoDateText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

#include <array>
#include <type_traits>


namespace ChatSessionCoding {

namespace {
using Error = std::unexpected<QString>;

// U+FEFF in UTF-8.
constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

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

template <typename Char>
int hexValue(Char ch)
{
    return HexDigit::value(std::make_unsigned_t<Char>(ch));
}

// 8-4-4-4-12 hex digits in either case, or nothing.
template <typename Char>
std::optional<QUuid> canonicalUuid(const Char *text, qsizetype size)
{
    if (size != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    // Where each byte's two digits start.
    static constexpr std::array<qsizetype, 16> pairs{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    uchar bytes[16];
    for (qsizetype at = 0; at < 16; ++at) {
        const int high = hexValue(text[pairs[at]]);
        const int low = hexValue(text[pairs[at] + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[at] = uchar(high << 4 | low);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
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
    QByteArray compact = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A text that starts with U+FEFF loses it to the JSON reader when written
    // as raw bytes, so the mark is written escaped. Outside strings compact
    // JSON holds neither its bytes nor "/", so only string contents change.
    if (compact.contains(byteOrderMark))
        compact.replace(byteOrderMark, "\\ufeff");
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
    // form is read by hand, anything else goes through the pattern.
    if (auto uuid = canonicalUuid(text.utf16(), text.size()))
        return uuid;
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!canonical.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QUuid> uuidFromText(QByteArrayView text)
{
    return canonicalUuid(text.data(), text.size());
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
