#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// Readers that take text, flags and error messages out of the gateway's
// loosely typed payloads. A missing key reads as QJsonValue::Undefined.
namespace GatewayJsonReaders {

// A string trimmed of whitespace, or nothing when it is not a string or blank.
std::optional<QString> stringValue(const QJsonValue &value);

// First usable value among the keys: a non-blank string unchanged, else any
// other non-null value as trimmed, non-blank text.
std::optional<QString> firstString(const QJsonObject &object, const QStringList &keys);

bool boolValue(const QJsonValue &value);

// The key's value when it is a string. Reads in place: a streamed reply
// passes every delta through here.
std::optional<QString> stringField(const QJsonObject &object, QLatin1StringView key);

std::optional<QString> gatewayErrorMessage(const QJsonValue &value);

QString extractTextFromMessage(const QJsonValue &message);

// Trimmed, at most 160 characters ("..." marks a cut), or nothing when blank.
std::optional<QString> clippedDetail(const QString &text);

// Server text bound for a log line or a published error: at most `limit`
// UTF-16 units, a surrogate pair never split, "..." marking a cut.
constexpr qsizetype serverTextLimit = 300;
QString clippedText(const QString &text, qsizetype limit = serverTextLimit);

// Plain text of any value: numbers as digits, booleans as "1"/"0", strings
// as they are, arrays and objects as compact JSON with strings unescaped
// enough that every nested string appears verbatim.
QString textRendering(const QJsonValue &value);

} // namespace GatewayJsonReaders
