#include "Features/Chat/Models/ChatMessageGatewayIdentityBinder.h"

namespace {

const QString kUserSuffix = QStringLiteral(":user");

QString withoutUserSuffix(const QString &key)
{
    return key.endsWith(kUserSuffix) ? key.chopped(kUserSuffix.size()) : key;
}

std::optional<QString> preparedKey(const std::optional<QString> &key)
{
    if (!key || key->isEmpty())
        return std::nullopt;
    const QString stripped = withoutUserSuffix(*key);
    return stripped.isEmpty() ? *key : stripped;
}

} // namespace

namespace ChatMessageGatewayIdentityBinder {

bool keysMatch(const std::optional<QString> &candidate, const QString &key)
{
    if (!candidate || candidate->isEmpty())
        return false;
    return *candidate == key || *candidate == key + kUserSuffix
        || (key.endsWith(kUserSuffix) && *candidate == withoutUserSuffix(key))
        || (candidate->endsWith(kUserSuffix) && withoutUserSuffix(*candidate) == key);
}

std::optional<ChatGatewayMessageIdentity> match(const ChatMessage &message,
                                                const QList<ChatGatewayMessageIdentity> &history)
{
    if (!message.idempotencyKey || history.isEmpty())
        return std::nullopt;
    const QString &key = *message.idempotencyKey;
    const QString role = ChatMessage::roleRawValue(message.role);

    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        if (history[i].role == role && keysMatch(history[i].idempotencyKey, key))
            return history[i];
    }
    if (message.role != ChatMessage::ChatRole::assistant)
        return std::nullopt;

    // An assistant entry often carries no key: take the first reply after the
    // user turn with the same key.
    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        if (history[i].role != QLatin1String("user") || !keysMatch(history[i].idempotencyKey, key))
            continue;
        for (qsizetype j = i + 1; j < history.size(); ++j) {
            if (history[j].role == QLatin1String("assistant"))
                return history[j];
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QList<ChatMessage> applying(const QList<ChatMessage> &messages, const QList<ChatGatewayMessageIdentity> &history)
{
    if (history.isEmpty())
        return messages;
    QList<ChatMessage> result;
    result.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (message.gatewayEntryId && message.idempotencyKey) {
            result.append(message);
            continue;
        }
        const auto entry = match(message, history);
        result.append(entry ? message.withGatewayIdentity(entry->entryId, preparedKey(entry->idempotencyKey))
                            : message);
    }
    return result;
}

} // namespace ChatMessageGatewayIdentityBinder
