#include "Features/Sessions/Services/ChatSessionIndexReader.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Platform/IsoDateText.h"
#include "Platform/JsonByteCursor.h"

#include <algorithm>
#include <cstring>

namespace ChatSessionIndexReader {

namespace {

enum class Key { id, agentId, title, createdAt, updatedAt, messageCount, isPinned, isArchived, projectId, projectRoot,
                 projectDisplayName, unknown };
// The first eight are required.
constexpr unsigned requiredKeys = (1u << 8) - 1;

template <qsizetype Size>
bool is(QByteArrayView key, const char (&name)[Size])
{
    return std::memcmp(key.data(), name, Size - 1) == 0;
}

// Told apart by length first: an index of ten thousand chats has a hundred
// thousand keys.
Key keyOf(QByteArrayView key)
{
    switch (key.size()) {
    case 2: return is(key, "id") ? Key::id : Key::unknown;
    case 5: return is(key, "title") ? Key::title : Key::unknown;
    case 7: return is(key, "agentId") ? Key::agentId : Key::unknown;
    case 8: return is(key, "isPinned") ? Key::isPinned : Key::unknown;
    case 9:
        if (is(key, "createdAt"))
            return Key::createdAt;
        if (is(key, "updatedAt"))
            return Key::updatedAt;
        return is(key, "projectId") ? Key::projectId : Key::unknown;
    case 10: return is(key, "isArchived") ? Key::isArchived : Key::unknown;
    case 11: return is(key, "projectRoot") ? Key::projectRoot : Key::unknown;
    case 12: return is(key, "messageCount") ? Key::messageCount : Key::unknown;
    case 18: return is(key, "projectDisplayName") ? Key::projectDisplayName : Key::unknown;
    default: return Key::unknown;
    }
}

// One "{" per entry, and a few in titles. memchr skips the bytes between
// them many at a time, where a plain count looks at each.
qsizetype countBraces(QByteArrayView bytes)
{
    qsizetype count = 0;
    const char *const end = bytes.data() + bytes.size();
    for (const char *at = bytes.data(); at < end; ++at, ++count) {
        at = static_cast<const char *>(std::memchr(at, '{', size_t(end - at)));
        if (!at)
            break;
    }
    return count;
}

// Every method answers false at the first byte it does not expect; the
// caller then gives up on the whole file.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_cursor(bytes)
        , m_entryCount(countBraces(bytes))
    {
    }

    std::optional<QList<ChatSessionMetadata>> entries()
    {
        QList<ChatSessionMetadata> entries;
        // Room for all without regrowing.
        entries.reserve(m_entryCount);
        if (!m_cursor.take('['))
            return std::nullopt;
        if (!m_cursor.take(']')) {
            do {
                ChatSessionMetadata entry;
                if (!readEntry(entry))
                    return std::nullopt;
                entries.append(std::move(entry));
            } while (m_cursor.take(','));
            if (!m_cursor.take(']'))
                return std::nullopt;
        }
        if (!m_cursor.atEnd())
            return std::nullopt;
        return entries;
    }

private:
    // Ids and dates in the form the store writes them are read from their
    // bytes, which the parsers check one by one; any other form is read as
    // text, as the JSON way reads it.
    template <typename Value, typename FromBytes, typename FromText>
    bool readFixedSize(qsizetype size, Value &value, FromBytes fromBytes, FromText fromText)
    {
        const qsizetype start = m_cursor.offset();
        QByteArrayView raw;
        std::optional<Value> parsed;
        if (m_cursor.readStringOfSize(size, raw))
            parsed = fromBytes(raw);
        if (!parsed) {
            m_cursor.seek(start);
            QString text;
            if (!m_cursor.readString(text))
                return false;
            parsed = fromText(text);
        }
        if (!parsed)
            return false;
        value = *parsed;
        return true;
    }

    bool readUuid(QUuid &id)
    {
        return readFixedSize(36, id, [](QByteArrayView raw) { return ChatSessionCoding::uuidFromText(raw); },
                             [](const QString &text) { return ChatSessionCoding::uuidFromText(text); });
    }

    bool readDate(QDateTime &date)
    {
        return readFixedSize(IsoDateText::secondsTextSize, date,
                             [](QByteArrayView raw) { return IsoDateText::fromFixedUtcText(raw); },
                             [](const QString &text) { return ChatSessionCoding::dateFromText(text); });
    }

    // The chats of one agent share one copy of its id, found by its bytes
    // before any text is made of them.
    bool readAgentId(QString &agentId)
    {
        const qsizetype start = m_cursor.offset();
        QByteArrayView raw;
        const bool plain = m_cursor.readPlainString(raw);
        if (plain && m_lastAgentRaw && raw == *m_lastAgentRaw) {
            agentId = m_lastAgentId;
            return true;
        }
        m_cursor.seek(start);
        if (!m_cursor.readString(agentId))
            return false;
        m_lastAgentRaw = plain ? std::optional(raw) : std::nullopt;
        if (agentId == m_lastAgentId)
            agentId = m_lastAgentId;
        else
            m_lastAgentId = agentId;
        return true;
    }

    bool readValue(Key key, ChatSessionMetadata &entry)
    {
        switch (key) {
        case Key::id: return readUuid(entry.id);
        case Key::agentId: return readAgentId(entry.agentId);
        case Key::title: return m_cursor.readString(entry.title);
        case Key::createdAt: return readDate(entry.createdAt);
        case Key::updatedAt: return readDate(entry.updatedAt);
        case Key::messageCount: return m_cursor.readInteger(entry.messageCount);
        case Key::isPinned: return m_cursor.readBool(entry.isPinned);
        case Key::isArchived: return m_cursor.readBool(entry.isArchived);
        case Key::projectId: return m_cursor.readOptionalString(entry.projectId);
        case Key::projectRoot: return m_cursor.readOptionalString(entry.projectRoot);
        case Key::projectDisplayName: return m_cursor.readOptionalString(entry.projectDisplayName);
        case Key::unknown: return false;
        }
        return false;
    }

    bool readEntry(ChatSessionMetadata &entry)
    {
        unsigned seen = 0;
        if (!m_cursor.take('{'))
            return false;
        do {
            QByteArrayView name;
            if (!m_cursor.readKey(name))
                return false;
            const Key key = keyOf(name);
            const unsigned bit = 1u << unsigned(key);
            if (key == Key::unknown || (seen & bit) != 0 || !readValue(key, entry))
                return false;
            seen |= bit;
        } while (m_cursor.take(','));
        return m_cursor.take('}') && (seen & requiredKeys) == requiredKeys;
    }

    JsonByteCursor m_cursor;
    qsizetype m_entryCount;
    std::optional<QByteArrayView> m_lastAgentRaw;
    QString m_lastAgentId;
};

} // namespace

std::optional<QList<ChatSessionMetadata>> read(QByteArrayView bytes)
{
    return Reader(bytes).entries();
}

} // namespace ChatSessionIndexReader
