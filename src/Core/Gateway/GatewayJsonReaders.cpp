/*
 * Turns loosely typed JSON into text, flags and messages, giving nothing, an empty string or false
 * instead of an error when the input does not fit. render walks a value recursively and appends to
 * one string; firstString and gatewayErrorMessage fall back on it for values that are not strings.
 * The functions share no state, so a result depends on the arguments alone.
 */
#include "GatewayJsonReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <optional>
#include <cmath>

namespace GatewayJsonReaders {

namespace {

// Below 9e15, which is under 2^53, a double holds integers exactly and the cast to qint64 fits:
// 42.0 gives "42".
QString numberText(double number)
{
    // Integral values print without a fraction or exponent.
    if (std::abs(number) < 9e15 && number == std::trunc(number))
        return QString::number(qint64(number));
    // Seventeen significant digits let the double be read back unchanged, so 0.1 prints as
    // 0.10000000000000001.
    return QString::number(number, 'g', 17);
}

// The text parts joined, or nothing when one of the parts is not an object.
// One pass: a streamed reply repeats its whole text in every delta.
std::optional<QString> textOfParts(const QJsonArray &parts)
{
    QString text;
    for (const QJsonValueConstRef part : parts) {
        // One part that is not an object voids the whole array, text already gathered included; an
        // object without usable text is only skipped.
        if (!part.isObject())
            return std::nullopt;
        const QJsonObject element = part.toObject();
        const auto partText = element.constFind(QLatin1StringView("text"));
        if (partText == element.constEnd() || !partText->isString())
            continue;
        if (stringField(element, QLatin1StringView("type")) == QLatin1StringView("text"))
            text += partText->toString();
    }
    return text;
}

// Appends depth first to `out`: {"a":[1,true]} becomes {a: [1, 1]}, with keys and strings neither
// quoted nor escaped. An undefined value adds nothing.
void render(const QJsonValue &value, QString &out)
{
    switch (value.type()) {
    case QJsonValue::String:
        out += value.toString();
        break;
    case QJsonValue::Double:
        out += numberText(value.toDouble());
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case QJsonValue::Array: {
        out += QLatin1Char('[');
        bool first = true;
        for (const QJsonValue &element : value.toArray()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            render(element, out);
        }
        out += QLatin1Char(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        out += QLatin1Char('{');
        bool first = true;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += it.key() + QStringLiteral(": ");
            render(it.value(), out);
        }
        out += QLatin1Char('}');
        break;
    }
    case QJsonValue::Null:
        out += QStringLiteral("null");
        break;
    case QJsonValue::Undefined:
        break;
    }
}

} // namespace

QString textRendering(const QJsonValue &value)
{
    QString out;
    render(value, out);
    return out;
}

std::optional<QString> stringValue(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> firstString(const QJsonObject &object, const QStringList &keys)
{
    for (const QString &key : keys) {
        const auto found = object.constFind(key);
        if (found == object.constEnd() || found->isNull())
            continue;
        // Blankness is judged on a trimmed view, but the text goes back with its spaces; a blank
        // string moves the search on to the next key.
        if (found->isString()) {
            QString text = found->toString();
            if (!QStringView(text).trimmed().isEmpty())
                return text;
            continue;
        }
        // Other types count once rendered, so false gives "0" and an empty array gives "[]" rather
        // than passing to the next key.
        const QString text = textRendering(*found).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

// Of the numbers only 1 is true, so 2 and 0.5 are false; strings match in any letter case but are
// not trimmed, so " yes" is false.
bool boolValue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == 1;
    }
    if (value.isString()) {
        const QString lower = value.toString().toLower();
        return lower == QLatin1String("true") || lower == QLatin1String("yes") || lower == QLatin1String("1");
    }
    return false;
}

std::optional<QString> gatewayErrorMessage(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The first usable key wins: {"message":" ","code":42} yields "42". An object with none of the
    // three yields nothing rather than its rendering.
    if (value.isObject())
        return firstString(value.toObject(), {QStringLiteral("message"), QStringLiteral("errorMessage"), QStringLiteral("code")});
    const QString text = (value.isString() ? value.toString() : textRendering(value)).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> stringField(const QJsonObject &object, QLatin1StringView key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || !found->isString())
        return std::nullopt;
    return found->toString();
}

QString extractTextFromMessage(const QJsonValue &message)
{
    if (message.isString())
        return message.toString();
    if (!message.isObject())
        return {};
    const QJsonObject object = message.toObject();
    const auto content = object.constFind(QLatin1StringView("content"));
    // An empty array still gives a text, the empty one, so the "text" field is consulted only when
    // a part is not an object or content is neither array nor string.
    if (content != object.constEnd() && content->isArray()) {
        if (std::optional<QString> text = textOfParts(content->toArray()))
            return *std::move(text);
    }
    if (content != object.constEnd() && content->isString())
        return content->toString();
    return stringField(object, QLatin1StringView("text")).value_or(QString());
}

std::optional<QString> clippedDetail(const QString &text)
{
    constexpr qsizetype limit = 160;
    // 157 characters plus the three dots make exactly the limit of 160.
    constexpr qsizetype kept = 157;
    const QStringView value = QStringView(text).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // No more characters than UTF-16 units: a short text is never cut.
    if (value.size() <= limit)
        return value.toString();
    // Count user-perceived characters (surrogate pairs and combining marks stay
    // whole), but only over a growing window of the text: breaks before the
    // window's end do not depend on what follows it.
    for (qsizetype window = 4 * limit;; window *= 2) {
        const bool whole = window >= value.size();
        const QStringView part = whole ? value : value.left(window);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part.data(), part.size());
        QList<qsizetype> boundaries;
        for (qsizetype at = finder.toNextBoundary(); at != -1 && boundaries.size() <= limit; at = finder.toNextBoundary()) {
            // A break at the end of a partial window may fall inside a character that goes on
            // beyond it, so it is not counted.
            if (whole || at < part.size())
                boundaries.append(at);
        }
        // 161 boundaries prove that a cut is needed, and boundaries.at(156) is the end of the
        // 157th character. With fewer, a partial window is doubled, from 640 units to 1280, and
        // counted afresh.
        if (boundaries.size() > limit)
            return value.left(boundaries.at(kept - 1)).toString() + QStringLiteral("...");
        if (whole)
            return value.toString();
    }
}

QString clippedText(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // With a limit of 300, a high surrogate at index 299 moves the cut to 299, which drops the
    // pair whole. The limit must be at least 1 here.
    const qsizetype cut = text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
    return text.left(cut) + QStringLiteral("...");
}

} // namespace GatewayJsonReaders
