/*
 * Compares the printed value of a setting with the one the repair wants. Each check tries the
 * output as JSON first and falls back to the trimmed plain text, so quoted and unquoted forms both
 * pass.
 */
#include "SafeGatewayConfigVerification.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>

namespace {

// Parses the text as one bare JSON value.
std::optional<QJsonValue> bareJsonValue(const QString &text)
{
    QJsonParseError error;
    // The brackets turn a lone value into an array document: "0" is parsed as [0]. The size check
    // then rejects empty text and lists such as "1,2".
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

} // namespace

bool SafeGatewayConfigVerification::isExpectedDeferralTimeout(const QString &output)
{
    if (const auto value = bareJsonValue(output); value && value->isDouble()) {
        const double number = value->toDouble();
        // A whole number is decided here, so 0.0 passes and 5 fails; 0.5 falls through and fails
        // as an integer below.
        if (std::trunc(number) == number)
            return number == 0;
    }
    const QString trimmed = output.trimmed();
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok, 10);
    return !trimmed.isEmpty() && ok && number == 0;
}

bool SafeGatewayConfigVerification::isExpectedDMScope(const QString &output)
{
    if (const auto value = bareJsonValue(output); value && value->isString())
        return value->toString() == QLatin1String("per-channel-peer");
    return output.trimmed() == QLatin1String("per-channel-peer");
}
