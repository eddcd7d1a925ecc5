/*
 * Writes one entry as JSON text at the end of the caller's array. Each append function makes room
 * for the longest form its value can take, writes through a raw pointer and cuts off what it did
 * not use. The key literals carry their own brace or comma, so the order of calls in `appendEntry`
 * is the layout of the object. A text that cannot be written is reported up to `appendEntry`,
 * which takes the whole entry back.
 */
#include "Features/Sessions/Services/ChatSessionIndexWriter.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Platform/IsoDateText.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ChatSessionIndexWriter {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";
constexpr char upperHexDigits[] = "0123456789ABCDEF";

// Room for `count` more bytes; the caller writes them, and shrinks back to
// where it stopped with `finish` when it wrote fewer.
char *room(QByteArray &bytes, qsizetype count)
{
    const qsizetype size = bytes.size();
    // Resizing may move the storage, so a pointer from an earlier call is no longer valid after
    // this. Each field therefore finishes with its pointer before the next one asks for room.
    bytes.resize(size + count);
    return bytes.data() + size;
}

void finish(QByteArray &bytes, const char *end)
{
    // `end` must point into this array as it is now, with no resize since `room` gave the pointer.
    bytes.resize(end - bytes.constData());
}

// The key, "{" or "," before it, sized so no literal is measured while writing.
template <qsizetype Size>
char *putKey(char *out, const char (&key)[Size])
{
    // Size counts the literal's closing zero byte, which must not reach the file: the key text
    // before an agent id is 11 bytes, with a Size of 12.
    std::memcpy(out, key, Size - 1);
    return out + Size - 1;
}

// A JSON string as the JSON writer escapes it, then "/" and U+FEFF as the
// chat files escape them; nullptr at a lone surrogate.
char *putString(char *out, QStringView text)
{
    *out++ = '"';
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at < end) {
        const char16_t unit = *at++;
        // The common case first: printable ASCII goes out as one byte. 0x7f also passes, since
        // JSON does not require it to be escaped.
        if (unit >= 0x20 && unit < 0x80 && unit != '"' && unit != '\\' && unit != '/') {
            *out++ = char(unit);
        } else if (unit < 0x80) {
            *out++ = '\\';
            switch (unit) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '/': *out++ = '/'; break;
            case '\b': *out++ = 'b'; break;
            case '\f': *out++ = 'f'; break;
            case '\n': *out++ = 'n'; break;
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigits[unit >> 4];
                *out++ = hexDigits[unit & 0xf];
            }
        } else if (unit < 0x800) {
            *out++ = char(0xc0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3f));
        } else if (unit == 0xfeff) {
            out = std::copy_n("\\ufeff", 6, out);
        } else if (!QChar::isSurrogate(unit)) {
            *out++ = char(0xe0 | (unit >> 12));
            *out++ = char(0x80 | ((unit >> 6) & 0x3f));
            *out++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && at < end && QChar::isLowSurrogate(*at)) {
            // Takes the low half too, so two units become four bytes: D83D DE00 is U+1F600 and
            // gives F0 9F 98 80.
            const char32_t point = QChar::surrogateToUcs4(unit, *at++);
            *out++ = char(0xf0 | (point >> 18));
            *out++ = char(0x80 | ((point >> 12) & 0x3f));
            *out++ = char(0x80 | ((point >> 6) & 0x3f));
            *out++ = char(0x80 | (point & 0x3f));
        } else {
            // A low half on its own, or a high half with no low half after it, has no UTF-8 form.
            return nullptr;
        }
    }
    *out++ = '"';
    return out;
}

// Each field is written with its key in one go.
template <qsizetype Size>
bool appendString(QByteArray &bytes, const char (&key)[Size], QStringView text)
{
    // Six bytes at most for each UTF-16 unit ("\u001f"), and the quotes.
    char *const start = room(bytes, Size - 1 + 6 * text.size() + 2);
    char *const end = putString(putKey(start, key), text);
    // On failure the key goes as well. For "main" as the agent id, 11 + 24 + 2 = 37 bytes are made
    // and 17 are kept.
    finish(bytes, end ? end : start);
    return end != nullptr;
}

template <qsizetype Size>
void appendDate(QByteArray &bytes, const char (&key)[Size], const QDateTime &date)
{
    char *const start = room(bytes, Size - 1 + IsoDateText::secondsTextSize + 2);
    char *const out = putKey(start, key);
    *out = '"';
    // The text goes after the opening quote. The room was exactly the key, the text and two
    // quotes, so success needs no `finish`.
    if (IsoDateText::writeSeconds(date, out + 1)) {
        out[IsoDateText::secondsTextSize + 1] = '"';
        return;
    }
    // Invalid or far off: rare, so written from its text.
    finish(bytes, start);
    // Writes the key again, which is why the room made above is given back first.
    appendString(bytes, key, ChatSessionCoding::dateText(date));
}

// Upper case, as ChatSessionCoding::uuidText gives it.
template <qsizetype Size>
void appendUuid(QByteArray &bytes, const char (&key)[Size], const QUuid &id)
{
    uchar raw[16];
    // Big-endian order puts the bytes as the text reads them on any machine: data1 of 0x12345678
    // becomes 12 34 56 78. data4 is already single bytes and is copied as it is.
    qToBigEndian(id.data1, raw);
    qToBigEndian(id.data2, raw + 4);
    qToBigEndian(id.data3, raw + 6);
    std::copy(std::begin(id.data4), std::end(id.data4), raw + 8);
    // 32 hex digits, four dashes and two quotes make 38, and all of them are written, so nothing
    // is cut afterwards.
    char *out = putKey(room(bytes, Size - 1 + 38), key);
    *out++ = '"';
    for (qsizetype at = 0; at < 16; ++at) {
        // Dashes before these bytes give the groups of 8, 4, 4, 4 and 12 digits.
        if (at == 4 || at == 6 || at == 8 || at == 10)
            *out++ = '-';
        *out++ = upperHexDigits[raw[at] >> 4];
        *out++ = upperHexDigits[raw[at] & 0xf];
    }
    *out = '"';
}

template <qsizetype Size>
void appendInteger(QByteArray &bytes, const char (&key)[Size], qint64 number)
{
    char digits[20];
    char *const digitsEnd = digits + sizeof digits;
    char *first = digitsEnd;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart:
    // -9223372036854775808 gives the magnitude 9223372036854775808.
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    // Fills the buffer from its end, as the last digit comes out first: 42 stores '2', then '4'
    // before it. The body runs at least once, so zero is written as "0".
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char *out = putKey(room(bytes, Size - 1 + 1 + sizeof digits), key);
    if (number < 0)
        *out++ = '-';
    out = std::copy(first, digitsEnd, out);
    finish(bytes, out);
}

template <qsizetype Size>
void appendBool(QByteArray &bytes, const char (&key)[Size], bool value)
{
    // Room for "false"; "true" is one byte shorter and has to give that byte back.
    char *const out = putKey(room(bytes, Size - 1 + 5), key);
    if (value) {
        std::memcpy(out, "true", 4);
        finish(bytes, out + 4);
    } else {
        std::memcpy(out, "false", 5);
    }
}

} // namespace

bool appendEntry(QByteArray &bytes, const ChatSessionMetadata &entry)
{
    const qsizetype start = bytes.size();
    auto optional = [&bytes](const auto &key, const std::optional<QString> &text) {
        // An absent text counts as written and adds nothing. Its comma belongs to its key, so none
        // is left behind. A present but empty text is written as "".
        return !text || appendString(bytes, key, *text);
    };
    // The keys in sorted order, as the JSON writer puts them.
    bool written = appendString(bytes, "{\"agentId\":", entry.agentId);
    // These fields report no failure and are written even after a bad agent id; the truncation at
    // the end removes them too.
    appendDate(bytes, ",\"createdAt\":", entry.createdAt);
    appendUuid(bytes, ",\"id\":", entry.id);
    appendBool(bytes, ",\"isArchived\":", entry.isArchived);
    appendBool(bytes, ",\"isPinned\":", entry.isPinned);
    appendInteger(bytes, ",\"messageCount\":", entry.messageCount);
    written = written && optional(",\"projectDisplayName\":", entry.projectDisplayName);
    written = written && optional(",\"projectId\":", entry.projectId);
    written = written && optional(",\"projectRoot\":", entry.projectRoot);
    written = written && appendString(bytes, ",\"title\":", entry.title);
    appendDate(bytes, ",\"updatedAt\":", entry.updatedAt);
    bytes.append('}');
    // Cuts back to where this entry began, so entries appended earlier stay whole.
    if (!written)
        bytes.truncate(start);
    return written;
}

} // namespace ChatSessionIndexWriter
