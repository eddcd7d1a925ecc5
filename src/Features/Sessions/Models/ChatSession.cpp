/*
 * Turns a chat session into JSON and back, and derives a title from its messages. The fields
 * shared with the index entry go through the ChatSessionCoding helpers, and only the messages and
 * the gateway session id are handled here. Reading stops at the first error and returns its text,
 * so a caller gets a whole session or none.
 */
#include "Features/Sessions/Models/ChatSession.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Platform/TextBoundaries.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

using namespace ChatSessionCoding;

namespace {
using Error = std::unexpected<QString>;

// Separator_Space also covers the no-break and ideographic spaces, but no line breaks.
bool isHorizontalBlank(QChar ch)
{
    return ch == QLatin1Char('\t') || ch.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalBlank(text.at(begin)))
        ++begin;
    // Bounded by begin, so text made only of blanks ends up empty.
    while (end > begin && isHorizontalBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::expected<QList<ChatMessage>, QString> messageList(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("messages"));
    if (value.isUndefined() || value.isNull())
        return Error(QStringLiteral("key \"messages\" is missing"));
    if (!value.isArray())
        return Error(QStringLiteral("key \"messages\" is not an array"));
    const QJsonArray array = value.toArray();
    QList<ChatMessage> messages;
    messages.reserve(array.size());
    for (const QJsonValue &item : array) {
        auto message = ChatMessage::fromJson(item);
        // The count of messages read so far is the zero-based index of the failing one: a bad
        // third item reports "message 2".
        if (!message)
            return Error(QStringLiteral("message %1: %2").arg(messages.size()).arg(message.error()));
        messages.append(std::move(*message));
    }
    return messages;
}
}

QString ChatSession::defaultTitle()
{
    return QStringLiteral("新会话");
}

QString ChatSession::deriveTitle(const QList<ChatMessage> &messages, int maxLength)
{
    const auto firstUser = std::find_if(messages.cbegin(), messages.cend(), [](const ChatMessage &message) {
        return message.role == ChatMessage::ChatRole::user;
    });
    // An empty first user message gives the default title even when a later one has text.
    if (firstUser == messages.cend() || firstUser->content.isEmpty())
        return defaultTitle();
    QString text = firstUser->content;
    // Done before trimming, so line feeds at either end go too: "\n hi\n" becomes "hi".
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = trimmedHorizontally(text);
    if (text.isEmpty())
        return defaultTitle();
    return truncatedToCharacters(text, maxLength);
}

QJsonObject ChatSession::toJson() const
{
    QJsonArray messageArray;
    for (const ChatMessage &message : messages)
        messageArray.append(message.toJson());
    QJsonObject object = sharedFields(*this);
    object.insert(QStringLiteral("messages"), messageArray);
    insertIfPresent(object, "gatewaySessionId", gatewaySessionId);
    return object;
}

std::expected<ChatSession, QString> ChatSession::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error(QStringLiteral("session is not an object"));
    const QJsonObject object = value.toObject();

    ChatSession session;
    if (auto shared = readSharedFields(object, session); !shared)
        return Error(shared.error());

    auto gatewaySessionId = optionalString(object, "gatewaySessionId");
    if (!gatewaySessionId)
        return Error(gatewaySessionId.error());
    session.gatewaySessionId = *gatewaySessionId;

    auto messages = messageList(object);
    if (!messages)
        return Error(messages.error());
    session.messages = std::move(*messages);
    return session;
}
