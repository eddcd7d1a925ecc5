#include "Features/Sessions/Services/ChatSessionIndexReader.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace ChatSessionIndexReader {

namespace {

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

int hexValue(char ch)
{
    if (isDigit(ch))
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// UTF-8 as the JSON reader takes it: malformed, overlong or cut short is refused.
std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Every method answers false at the first byte it does not expect; the
// caller then gives up on the whole file.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_at(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    std::optional<QList<ChatSessionMetadata>> entries()
    {
        QList<ChatSessionMetadata> entries;
        // One "{" per entry, and a few in titles: room for all without regrowing.
        entries.reserve(std::count(m_at, m_end, '{'));
        if (!take('['))
            return std::nullopt;
        if (!take(']')) {
            do {
                ChatSessionMetadata entry;
                if (!readEntry(entry))
                    return std::nullopt;
                entries.append(std::move(entry));
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        skipSpace();
        if (m_at != m_end)
            return std::nullopt;
        return entries;
    }

private:
    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool take(char ch)
    {
        skipSpace();
        if (m_at == m_end || *m_at != ch)
            return false;
        ++m_at;
        return true;
    }

    bool takeWord(QByteArrayView word)
    {
        skipSpace();
        if (m_end - m_at < word.size() || QByteArrayView(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // A key is plain ASCII in every index the store writes.
    bool readKey(QByteArrayView &key)
    {
        if (!take('"'))
            return false;
        const char *start = m_at;
        while (m_at < m_end && *m_at != '"') {
            if (*m_at == '\\' || uchar(*m_at) < 0x20 || uchar(*m_at) >= 0x80)
                return false;
            ++m_at;
        }
        if (m_at == m_end)
            return false;
        key = QByteArrayView(start, m_at - start);
        ++m_at;
        return take(':');
    }

    bool readString(QString &text)
    {
        if (!take('"'))
            return false;
        const char *start = m_at;
        bool ascii = true;
        for (; m_at < m_end && *m_at != '"'; ++m_at) {
            if (*m_at == '\\') {
                m_at = start;
                return readEscapedString(text);
            }
            if (uchar(*m_at) < 0x20)
                return false;
            ascii = ascii && uchar(*m_at) < 0x80;
        }
        if (m_at == m_end)
            return false;
        const QByteArrayView raw(start, m_at - start);
        ++m_at;
        if (ascii) {
            text = QString::fromLatin1(raw);
            return true;
        }
        auto decoded = decodeUtf8(raw);
        if (!decoded)
            return false;
        text = std::move(*decoded);
        return true;
    }

    // Called just past the opening quote.
    bool readEscapedString(QString &text)
    {
        QByteArray utf8;
        while (true) {
            if (m_at == m_end)
                return false;
            const char ch = *m_at++;
            if (ch == '"')
                break;
            if (uchar(ch) < 0x20)
                return false;
            if (ch != '\\') {
                utf8.append(ch);
                continue;
            }
            if (m_at == m_end)
                return false;
            switch (*m_at++) {
            case '"': utf8.append('"'); break;
            case '\\': utf8.append('\\'); break;
            case '/': utf8.append('/'); break;
            case 'b': utf8.append('\b'); break;
            case 'f': utf8.append('\f'); break;
            case 'n': utf8.append('\n'); break;
            case 'r': utf8.append('\r'); break;
            case 't': utf8.append('\t'); break;
            case 'u': {
                if (m_end - m_at < 4)
                    return false;
                char16_t unit = 0;
                for (int digit = 0; digit < 4; ++digit) {
                    const int value = hexValue(*m_at++);
                    if (value < 0)
                        return false;
                    unit = char16_t(unit * 16 + value);
                }
                // Pairs are left to the JSON reader.
                if (QChar::isSurrogate(unit))
                    return false;
                utf8.append(QString(QChar(unit)).toUtf8());
                break;
            }
            default:
                return false;
            }
        }
        auto decoded = decodeUtf8(utf8);
        if (!decoded)
            return false;
        text = std::move(*decoded);
        return true;
    }

    // A whole number the JSON path reads exactly the same: no fraction, no
    // exponent, no leading zero, at most fifteen digits.
    bool readInteger(qint64 &number)
    {
        skipSpace();
        const char *at = m_at;
        const bool negative = at < m_end && *at == '-';
        if (negative)
            ++at;
        const char *digits = at;
        while (at < m_end && isDigit(*at))
            ++at;
        const qsizetype count = at - digits;
        if (count == 0 || count > 15 || (*digits == '0' && (count > 1 || negative)))
            return false;
        if (at < m_end && (*at == '.' || *at == 'e' || *at == 'E'))
            return false;
        qint64 value = 0;
        for (const char *digit = digits; digit < at; ++digit)
            value = value * 10 + (*digit - '0');
        number = negative ? -value : value;
        m_at = at;
        return true;
    }

    bool readBool(bool &value)
    {
        if (takeWord("true"))
            value = true;
        else if (takeWord("false"))
            value = false;
        else
            return false;
        return true;
    }

    bool readOptionalString(std::optional<QString> &text)
    {
        if (takeWord("null")) {
            text.reset();
            return true;
        }
        QString value;
        if (!readString(value))
            return false;
        text = std::move(value);
        return true;
    }

    bool readUuid(QUuid &id)
    {
        QString text;
        if (!readString(text))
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
        if (!readString(text))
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
        if (!readString(agentId))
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
            return readString(entry.title);
        if (key == "createdAt")
            return readDate(entry.createdAt);
        if (key == "updatedAt")
            return readDate(entry.updatedAt);
        if (key == "messageCount")
            return readInteger(entry.messageCount);
        if (key == "isPinned")
            return readBool(entry.isPinned);
        if (key == "isArchived")
            return readBool(entry.isArchived);
        if (key == "projectId")
            return readOptionalString(entry.projectId);
        if (key == "projectRoot")
            return readOptionalString(entry.projectRoot);
        if (key == "projectDisplayName")
            return readOptionalString(entry.projectDisplayName);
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
        if (!take('{'))
            return false;
        do {
            QByteArrayView key;
            if (!readKey(key))
                return false;
            const auto known = std::find(keys.cbegin(), keys.cend(), key);
            if (known == keys.cend())
                return false;
            const unsigned bit = 1u << (known - keys.cbegin());
            if ((seen & bit) != 0 || !readValue(key, entry))
                return false;
            seen |= bit;
        } while (take(','));
        return take('}') && (seen & required) == required;
    }

    const char *m_at;
    const char *m_end;
    QString m_lastAgentId;
};

} // namespace

std::optional<QList<ChatSessionMetadata>> read(QByteArrayView bytes)
{
    return Reader(bytes).entries();
}

} // namespace ChatSessionIndexReader
