/*
 * Decodes a stored chat in one pass of a byte cursor, without building a JSON tree of the whole
 * conversation. Messages are read straight into StoredChatMessage where their shape allows it, and
 * singly through QJsonDocument where it does not. The keys around the messages are cut out, parsed
 * as a small document by ChatSession::fromJson and joined with the messages at the end. An empty
 * result means that the bytes were not readable this way, and the caller may still try a full
 * parse.
 */
#include "Features/Sessions/Services/ChatSessionFileReader.h"

#include "Features/Chat/Models/StoredChatMessage.h"
#include "Platform/JsonByteCursor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace ChatSessionFileReader {

namespace {

using TextField = std::optional<QString> StoredChatMessage::*;

// Maps a key to the member it fills; the order also decides the bit `fieldBit` gives the key. A
// key missing from both tables is no error, it just sends its message through the slower object
// path.
constexpr std::array<std::pair<QByteArrayView, TextField>, 11> textFields{{
    {"id", &StoredChatMessage::id},
    {"role", &StoredChatMessage::role},
    {"content", &StoredChatMessage::content},
    {"agentId", &StoredChatMessage::agentId},
    {"agentEmoji", &StoredChatMessage::agentEmoji},
    {"taskStatus", &StoredChatMessage::taskStatus},
    {"gatewayEntryId", &StoredChatMessage::gatewayEntryId},
    {"idempotencyKey", &StoredChatMessage::idempotencyKey},
    {"scrollTargetId", &StoredChatMessage::scrollTargetId},
    {"timestamp", &StoredChatMessage::timestamp},
    {"completedAt", &StoredChatMessage::completedAt},
}};
// Read directly only when empty, as the store writes them for most messages.
constexpr std::array<QByteArrayView, 2> listFields{"attachments", "activityEvents"};

std::optional<QJsonObject> objectOf(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A message read at the depth it has in the file, inside the file's object
// and its list of messages, so that what nests too deep for the JSON reader
// there is refused here too.
std::optional<QJsonObject> messageObjectOf(QByteArrayView bytes)
{
    QByteArray nested;
    nested.reserve(bytes.size() + 4);
    // For example {"id":"a"} becomes [[{"id":"a"}]]: the two arrays stand for the file's object
    // and its message list, and the four brackets are the extra bytes reserved above.
    nested.append("[[").append(bytes).append("]]");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(nested, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    const QJsonValue message = document.array().at(0).toArray().at(0);
    return message.isObject() ? std::optional(message.toObject()) : std::nullopt;
}

// Good for one call of `session()`, since the cursor moves from the start of the bytes to their
// end. The bytes are held by reference and must outlive the reader.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_bytes(bytes)
        , m_cursor(bytes)
    {
    }

    std::optional<ChatSession> session()
    {
        qsizetype messagesFrom = -1;
        qsizetype messagesTo = -1;
        QList<ChatMessage> messages;
        if (!m_cursor.take('{'))
            return std::nullopt;
        do {
            QByteArrayView key;
            if (!m_cursor.readKey(key))
                return std::nullopt;
            if (key != "messages") {
                if (!m_cursor.skipValue())
                    return std::nullopt;
                continue;
            }
            m_cursor.skipSpace();
            // Only one range can be cut out below, so a second "messages" key makes the reader
            // decline the file.
            if (messagesFrom >= 0)
                return std::nullopt;
            messagesFrom = m_cursor.offset();
            if (!readMessages(messages))
                return std::nullopt;
            messagesTo = m_cursor.offset();
            // A long chat is held as long as it is open: without the room its list grew into.
            messages.squeeze();
        } while (m_cursor.take(','));
        if (!m_cursor.take('}') || !m_cursor.atEnd() || messagesFrom < 0)
            return std::nullopt;
        // The keys around the messages are few: read exactly as the JSON way reads them.
        const QByteArray head = m_bytes.first(messagesFrom) + "[]" + m_bytes.sliced(messagesTo);
        // The cut turns {"a":1,"messages":[...],"b":2} into {"a":1,"messages":[],"b":2}, so the
        // parse stays small however long the chat is. The empty list is replaced by the decoded
        // messages afterwards.
        const auto object = objectOf(head);
        if (!object)
            return std::nullopt;
        auto session = ChatSession::fromJson(*object);
        if (!session)
            return std::nullopt;
        session->messages = std::move(messages);
        return std::move(*session);
    }

private:
    bool readMessages(QList<ChatMessage> &messages)
    {
        if (!m_cursor.take('['))
            return false;
        // An empty list has to be caught here, as the loop below expects a message before it looks
        // for the closing bracket.
        if (m_cursor.take(']'))
            return true;
        do {
            auto message = readMessage();
            if (!message)
                return false;
            messages.append(std::move(*message));
        } while (m_cursor.take(','));
        return m_cursor.take(']');
    }

    std::optional<ChatMessage> readMessage()
    {
        m_cursor.skipSpace();
        const qsizetype from = m_cursor.offset();
        StoredChatMessage stored;
        if (readStored(stored)) {
            // A message that had the direct shape but does not convert is not tried again as an
            // object; it makes the whole read decline.
            auto message = std::move(stored).toMessage();
            return message ? std::optional(std::move(*message)) : std::nullopt;
        }
        // The failed attempt may have stopped anywhere inside the message, so the cursor goes back
        // to its first byte before the value is skipped to find its end.
        m_cursor.seek(from);
        if (!m_cursor.skipValue())
            return std::nullopt;
        const auto object = messageObjectOf(QByteArrayView(m_bytes).sliced(from, m_cursor.offset() - from));
        if (!object)
            return std::nullopt;
        auto message = ChatMessage::fromJson(*object);
        return message ? std::optional(std::move(*message)) : std::nullopt;
    }

    // False for anything but string fields and empty lists, each key once.
    bool readStored(StoredChatMessage &stored)
    {
        if (!m_cursor.take('{'))
            return false;
        if (m_cursor.take('}'))
            return true;
        unsigned seen = 0;
        do {
            QByteArrayView key;
            if (!m_cursor.readKey(key))
                return false;
            // Take "id" and then "role": their bits are 1 and 2, so `seen` becomes 3. Another
            // "role" finds its bit set and ends the direct read, leaving duplicates to the JSON
            // parser.
            const unsigned bit = fieldBit(key);
            if (bit == 0 || (seen & bit) != 0 || !readField(key, stored))
                return false;
            seen |= bit;
        } while (m_cursor.take(','));
        return m_cursor.take('}');
    }

    // The text fields take bits 0 to 10 and the lists 11 and 12, so "attachments" gives 2048. Zero
    // stands for an unknown key. Further fields must still fit into an unsigned.
    static unsigned fieldBit(QByteArrayView key)
    {
        unsigned bit = 1;
        for (const auto &[name, field] : textFields) {
            if (name == key)
                return bit;
            bit <<= 1;
        }
        for (const QByteArrayView name : listFields) {
            if (name == key)
                return bit;
            bit <<= 1;
        }
        return 0;
    }

    bool readField(QByteArrayView key, StoredChatMessage &stored)
    {
        for (const auto &[name, field] : textFields) {
            if (name == key) {
                QString text;
                if (!m_cursor.readString(text))
                    return false;
                stored.*field = std::move(text);
                return true;
            }
        }
        // Expects a key that `fieldBit` knows, so what is not a text field is a list here. An
        // empty one leaves `stored` as it is; one with content fails and sends the message to the
        // object path.
        return m_cursor.take('[') && m_cursor.take(']');
    }

    const QByteArray &m_bytes;
    JsonByteCursor m_cursor;
};

} // namespace

std::optional<ChatSession> read(const QByteArray &bytes)
{
    return Reader(bytes).session();
}

} // namespace ChatSessionFileReader
