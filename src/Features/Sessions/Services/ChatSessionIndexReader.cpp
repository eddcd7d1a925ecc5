#include "Features/Sessions/Services/ChatSessionIndexReader.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Platform/JsonByteCursor.h"

#include <algorithm>
#include <array>

namespace ChatSessionIndexReader {

namespace {

// Every method answers false at the first byte it does not expect; the
// caller then gives up on the whole file.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_cursor(bytes)
        , m_entryCount(std::count(bytes.begin(), bytes.end(), '{'))
    {
    }

    std::optional<QList<ChatSessionMetadata>> entries()
    {
        QList<ChatSessionMetadata> entries;
        // One "{" per entry, and a few in titles: room for all without regrowing.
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
    bool readUuid(QUuid &id)
    {
        QString text;
        if (!m_cursor.readString(text))
            return false;
        const auto uuid = ChatSessionCoding::uuidFromText(text);
        if (!uuid)
            return false;
        id = *uuid;
        return true;
    }

    bool readDate(QDateTime &date)
    {
        QString text;
        if (!m_cursor.readString(text))
            return false;
        const auto parsed = ChatSessionCoding::dateFromText(text);
        if (!parsed)
            return false;
        date = *parsed;
        return true;
    }

    // The chats of one agent share one copy of its id.
    bool readAgentId(QString &agentId)
    {
        if (!m_cursor.readString(agentId))
            return false;
        if (agentId == m_lastAgentId)
            agentId = m_lastAgentId;
        else
            m_lastAgentId = agentId;
        return true;
    }

    bool readValue(QByteArrayView key, ChatSessionMetadata &entry)
    {
        if (key == "id")
            return readUuid(entry.id);
        if (key == "agentId")
            return readAgentId(entry.agentId);
        if (key == "title")
            return m_cursor.readString(entry.title);
        if (key == "createdAt")
            return readDate(entry.createdAt);
        if (key == "updatedAt")
            return readDate(entry.updatedAt);
        if (key == "messageCount")
            return m_cursor.readInteger(entry.messageCount);
        if (key == "isPinned")
            return m_cursor.readBool(entry.isPinned);
        if (key == "isArchived")
            return m_cursor.readBool(entry.isArchived);
        if (key == "projectId")
            return m_cursor.readOptionalString(entry.projectId);
        if (key == "projectRoot")
            return m_cursor.readOptionalString(entry.projectRoot);
        if (key == "projectDisplayName")
            return m_cursor.readOptionalString(entry.projectDisplayName);
        return false;
    }

    bool readEntry(ChatSessionMetadata &entry)
    {
        static constexpr std::array<QByteArrayView, 11> keys{
            "id",       "agentId",    "title",     "createdAt", "updatedAt",          "messageCount",
            "isPinned", "isArchived", "projectId", "projectRoot", "projectDisplayName"};
        // The first eight are required.
        constexpr unsigned required = (1u << 8) - 1;
        unsigned seen = 0;
        if (!m_cursor.take('{'))
            return false;
        do {
            QByteArrayView key;
            if (!m_cursor.readKey(key))
                return false;
            const auto known = std::find(keys.cbegin(), keys.cend(), key);
            if (known == keys.cend())
                return false;
            const unsigned bit = 1u << (known - keys.cbegin());
            if ((seen & bit) != 0 || !readValue(key, entry))
                return false;
            seen |= bit;
        } while (m_cursor.take(','));
        return m_cursor.take('}') && (seen & required) == required;
    }

    JsonByteCursor m_cursor;
    qsizetype m_entryCount;
    QString m_lastAgentId;
};

} // namespace

std::optional<QList<ChatSessionMetadata>> read(QByteArrayView bytes)
{
    return Reader(bytes).entries();
}

} // namespace ChatSessionIndexReader
