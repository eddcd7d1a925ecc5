/*
 * Extracts usable text from what a commander turn printed. cleaned and replyText give the reply as
 * plain text, while extractJSON removes colour codes and then tries three places in turn, from the
 * most explicit to the loosest.
 */
#include "Features/Collab/Services/CommanderReplies.h"

#include "Features/Chat/Models/ChatSessionKeys.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace CommanderReplies {

namespace {

const QString fence = QStringLiteral("```");
const QString jsonFence = QStringLiteral("```json");

QString withoutColourSequences(QString text)
{
    // Matches an escape character, "[", digits or semicolons and one letter, as in the "[1;31m"
    // that starts bold red.
    static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*[a-zA-Z]"));
    return text.remove(colour);
}

// The text between an opening fence at `open` (of `openLength` characters) and the next fence.
std::optional<QString> fencedBody(const QString &text, qsizetype open, qsizetype openLength)
{
    if (open < 0)
        return std::nullopt;
    const qsizetype bodyStart = open + openLength;
    // Searching from the body's start keeps the opening fence from being found as its own end.
    const qsizetype close = text.indexOf(fence, bodyStart);
    if (close < 0)
        return std::nullopt;
    return text.mid(bodyStart, close - bodyStart).trimmed();
}

bool parses(const QString &json)
{
    QJsonParseError error;
    QJsonDocument::fromJson(json.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

std::optional<QString> cleaned(const std::optional<QString> &output)
{
    if (const auto filtered = ChatSessionKeys::filterAgentOutput(output))
        return filtered;
    return output;
}

QString replyText(const std::optional<QString> &output)
{
    return cleaned(output).value_or(QString()).trimmed();
}

std::optional<QString> extractJSON(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString plain = withoutColourSequences(*text);
    // Returned without a parse check, so the caller can still receive invalid JSON.
    if (const auto body = fencedBody(plain, plain.indexOf(jsonFence), jsonFence.size()))
        return body;
    // A fence with another language tag fails here, since its body then begins with the tag.
    if (const auto body = fencedBody(plain, plain.indexOf(fence), fence.size());
        body && (body->startsWith(u'{') || body->startsWith(u'[')))
        return body;
    const qsizetype first = plain.indexOf(u'{');
    const qsizetype last = plain.lastIndexOf(u'}');
    if (first < 0 || last < first)
        return std::nullopt;
    const QString span = plain.mid(first, last - first + 1);
    // "use {a} or {b}" gives the span "{a} or {b}", which doesn't parse and yields none.
    return parses(span) ? std::optional(span) : std::nullopt;
}

} // namespace CommanderReplies
