#include "Features/Sessions/Models/ChatSession.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Platform/TextBoundaries.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

using namespace ChatSessionCoding;

namespace {
using Error = std::unexpected<QString>;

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
    while (end > begin && isHorizontalBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A long chat's messages are decoded in slices on the pool's threads, each
// into its own places of the list: a switch to the chat waits for them all.
std::expected<QList<ChatMessage>, QString> messageList(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("messages"));
    if (value.isUndefined() || value.isNull())
        return Error(QStringLiteral("key \"messages\" is missing"));
    if (!value.isArray())
        return Error(QStringLiteral("key \"messages\" is not an array"));
    const QJsonArray array = value.toArray();
    constexpr qsizetype sliceSize = 256;
    struct Slice
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        std::optional<QString> error; // of the slice's first message that failed
    };
    QList<Slice> slices;
    for (qsizetype begin = 0; begin < array.size(); begin += sliceSize)
        slices.append({begin, std::min(begin + sliceSize, array.size()), std::nullopt});
    QList<ChatMessage> messages(array.size());
    ChatMessage *places = messages.data();
    const auto decode = [&array, places](Slice &slice) {
        for (qsizetype i = slice.begin; i < slice.end; ++i) {
            auto message = ChatMessage::fromJson(array.at(i));
            if (!message) {
                slice.error = QStringLiteral("message %1: %2").arg(i).arg(message.error());
                return;
            }
            places[i] = std::move(*message);
        }
    };
    if (slices.size() > 1)
        QtConcurrent::blockingMap(slices, decode);
    else
        std::for_each(slices.begin(), slices.end(), decode);
    for (const Slice &slice : std::as_const(slices)) {
        if (slice.error)
            return Error(*slice.error);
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
    if (firstUser == messages.cend() || firstUser->content.isEmpty())
        return defaultTitle();
    QString text = firstUser->content;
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
