/*
 * Ties local messages to gateway history entries by idempotency key, treating a key with and
 * without ":user" as the same. HistoryIndex prepares the lookups once, so applying() can match a
 * long chat without scanning the history for each message.
 */
#include "Features/Chat/Models/ChatMessageGatewayIdentityBinder.h"

namespace {

const QString kUserSuffix = QStringLiteral(":user");

// Removes one suffix only: "k1:user:user" becomes "k1:user".
QString withoutUserSuffix(const QString &key)
{
    return key.endsWith(kUserSuffix) ? key.chopped(kUserSuffix.size()) : key;
}

std::optional<QString> preparedKey(const std::optional<QString> &key)
{
    if (!key || key->isEmpty())
        return std::nullopt;
    const QString stripped = withoutUserSuffix(*key);
    // A key that is nothing but ":user" would become empty, so it is kept whole.
    return stripped.isEmpty() ? *key : stripped;
}

// The keys a message key must equal for keysMatch(candidate, key) to hold:
// the candidate itself, with ":user" added, and without its ":user".
QStringList keysMatching(const QString &candidate)
{
    // For "k1:user" this gives "k1:user", "k1:user:user" and "k1"; for "k1" just "k1" and
    // "k1:user".
    QStringList keys{candidate, candidate + kUserSuffix};
    if (candidate.endsWith(kUserSuffix))
        keys.append(withoutUserSuffix(candidate));
    return keys;
}

} // namespace

namespace ChatMessageGatewayIdentityBinder {

bool keysMatch(const std::optional<QString> &candidate, const QString &key)
{
    // An empty candidate matches nothing, not even an empty key.
    if (!candidate || candidate->isEmpty())
        return false;
    return *candidate == key || *candidate == key + kUserSuffix
        || (key.endsWith(kUserSuffix) && *candidate == withoutUserSuffix(key))
        || (candidate->endsWith(kUserSuffix) && withoutUserSuffix(*candidate) == key);
}

// Stores positions in the history, filed by role and then by each key form that should find the
// entry. Entries without a key are not filed but can still be found as the reply to a user turn.
HistoryIndex::HistoryIndex(const QList<ChatGatewayMessageIdentity> &history)
    : m_history(history)
    , m_nextAssistant(history.size(), -1)
{
    for (qsizetype i = 0; i < history.size(); ++i) {
        const auto &key = history[i].idempotencyKey;
        if (!key || key->isEmpty())
            continue;
        auto &byKey = m_newestByRoleAndKey[history[i].role];
        for (const QString &matching : keysMatching(*key))
            byKey.insert(matching, i); // later entries overwrite: the newest wins
    }
    // Walks backwards carrying the nearest later assistant position: user, assistant, user gives
    // 1, -1, -1, where -1 means no reply follows. The last entry keeps its initial -1.
    for (qsizetype i = history.size() - 2, next = -1; i >= 0; --i) {
        if (history[i + 1].role == QLatin1String("assistant"))
            next = i + 1;
        m_nextAssistant[i] = next;
    }
}

std::optional<qsizetype> HistoryIndex::newest(const QString &role, const QString &key) const
{
    const auto byKey = m_newestByRoleAndKey.constFind(role);
    if (byKey == m_newestByRoleAndKey.cend())
        return std::nullopt;
    const auto found = byKey->constFind(key);
    return found != byKey->cend() ? std::optional(*found) : std::nullopt;
}

// Looks for the same role and key first; only assistant messages go on to the search through the
// user turn.
std::optional<ChatGatewayMessageIdentity> HistoryIndex::match(const ChatMessage &message) const
{
    if (!message.idempotencyKey || m_history.isEmpty())
        return std::nullopt;
    const QString &key = *message.idempotencyKey;
    if (const auto same = newest(ChatMessage::roleRawValue(message.role), key))
        return m_history[*same];
    if (message.role != ChatMessage::ChatRole::assistant)
        return std::nullopt;

    // An assistant entry often carries no key: take the first reply after the
    // newest user turn with the same key.
    const auto turn = newest(QStringLiteral("user"), key);
    if (!turn || m_nextAssistant[*turn] < 0)
        return std::nullopt;
    return m_history[m_nextAssistant[*turn]];
}

// Builds an index for a single lookup; for many messages, build one HistoryIndex and reuse it as
// applying() does.
std::optional<ChatGatewayMessageIdentity> match(const ChatMessage &message,
                                                const QList<ChatGatewayMessageIdentity> &history)
{
    return HistoryIndex(history).match(message);
}

QList<ChatMessage> applying(const QList<ChatMessage> &messages, const QList<ChatGatewayMessageIdentity> &history)
{
    if (history.isEmpty())
        return messages;
    const HistoryIndex index(history);
    QList<ChatMessage> result;
    result.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        // With both identities present there is nothing to fill in, so the lookup is skipped.
        if (message.gatewayEntryId && message.idempotencyKey) {
            result.append(message);
            continue;
        }
        // A match requires the message's own key, which withGatewayIdentity() keeps, so the entry
        // id is what a match can add. Unmatched messages are copied as they are, preserving length
        // and order.
        const auto entry = index.match(message);
        result.append(entry ? message.withGatewayIdentity(entry->entryId, preparedKey(entry->idempotencyKey))
                            : message);
    }
    return result;
}

} // namespace ChatMessageGatewayIdentityBinder
