/*
 * Walks a range of bytes it does not own with one pointer, m_at, so the bytes must outlive the
 * cursor and the views it hands out. A read skips leading space, takes its token and leaves m_at
 * just past it. readString() decodes a string without escapes in one go and passes to
 * readEscapedString() at the first backslash. skipValue() steps over a whole value by counting
 * brackets, using skipString() so that brackets inside strings do not count.
 */
#include "Platform/JsonByteCursor.h"

#include "Platform/HexDigit.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

// Sized at compile time, so reading a word never measures it.
constexpr QByteArrayView trueWord("true");
constexpr QByteArrayView falseWord("false");
constexpr QByteArrayView nullWord("null");
// Where a number or a word ends.
constexpr QByteArrayView tokenEnds(",}] \n\r\t:");

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// How the JSON reader takes a leading U+FEFF: a string without escapes loses
// it, one with an escape anywhere keeps it.
enum class LeadingMark { Dropped, Kept };

// UTF-8 as the JSON reader takes it: malformed, overlong or cut short is refused.
bool decodeUtf8(QByteArrayView bytes, QString &text, LeadingMark mark)
{
    // Stateless makes a sequence cut off at the end an error, as no later call could complete it.
    // Without ConvertInitialBom the decoder drops a leading U+FEFF.
    QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless;
    if (mark == LeadingMark::Kept)
        flags |= QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    QString decoded = decoder.decode(bytes);
    // Known only after decode() has run; `text` is still untouched when this fails.
    if (decoder.hasError())
        return false;
    text = std::move(decoded);
    return true;
}

} // namespace

JsonByteCursor::JsonByteCursor(QByteArrayView bytes)
    : m_begin(bytes.data())
    , m_at(bytes.data())
    , m_end(bytes.data() + bytes.size())
{
}

// A word that does not match costs nothing but the space before it. readBool() and
// readOptionalString() rely on this to try another token at the same place.
bool JsonByteCursor::takeWord(QByteArrayView word)
{
    skipSpace();
    if (m_end - m_at < word.size() || QByteArrayView(m_at, word.size()) != word)
        return false;
    m_at += word.size();
    return true;
}

bool JsonByteCursor::readKey(QByteArrayView &key)
{
    if (!take('"'))
        return false;
    const char *start = m_at;
    while (m_at < m_end && *m_at != '"') {
        // The casts matter where char is signed: a byte of 0x80 or above would be negative there
        // and pass for a control character.
        if (*m_at == '\\' || uchar(*m_at) < 0x20 || uchar(*m_at) >= 0x80)
            return false;
        ++m_at;
    }
    // The loop also stops at the end of the bytes; stepping over a quote that is not there would
    // take m_at past m_end.
    if (m_at == m_end)
        return false;
    key = QByteArrayView(start, m_at - start);
    ++m_at;
    return take(':');
}

bool JsonByteCursor::readPlainString(QByteArrayView &raw)
{
    if (!take('"'))
        return false;
    const char *start = m_at;
    for (; m_at < m_end && *m_at != '"'; ++m_at) {
        if (*m_at == '\\' || uchar(*m_at) < 0x20)
            return false;
    }
    if (m_at == m_end)
        return false;
    raw = QByteArrayView(start, m_at - start);
    ++m_at;
    return true;
}

bool JsonByteCursor::readStringOfSize(qsizetype size, QByteArrayView &raw)
{
    // The string and its closing quote must both fit: a size of 20 needs at least 21 bytes after
    // the opening quote. take() has to run first, as it moves m_at onto the first of them.
    if (!take('"') || m_end - m_at <= size || m_at[size] != '"')
        return false;
    raw = QByteArrayView(m_at, size);
    m_at += size + 1;
    return true;
}

bool JsonByteCursor::readString(QString &text)
{
    if (!take('"'))
        return false;
    const char *start = m_at;
    // Noted in the same pass that looks for the quote: plain ASCII is the same in Latin-1, so such
    // strings need no UTF-8 decoding.
    bool ascii = true;
    for (; m_at < m_end && *m_at != '"'; ++m_at) {
        if (*m_at == '\\')
            return readEscapedString(start, text);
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
    return decodeUtf8(raw, text, LeadingMark::Dropped);
}

// Called at the first backslash of the string that starts at `start`; the
// plain runs between escapes are copied whole.
bool JsonByteCursor::readEscapedString(const char *start, QString &text)
{
    // Escapes are added as UTF-8 to the same buffer as the plain runs, so one decode at the end
    // checks the whole string.
    QByteArray utf8;
    utf8.reserve(m_at - start + 64);
    utf8.append(start, m_at - start);
    while (true) {
        const char *run = m_at;
        while (m_at < m_end && *m_at != '"' && *m_at != '\\' && uchar(*m_at) >= 0x20)
            ++m_at;
        utf8.append(run, m_at - run);
        // The run ended at a quote, a backslash, a control character or the end; the last two are
        // refused. The end is tested first, so that *m_at is not read there.
        if (m_at == m_end || uchar(*m_at) < 0x20)
            return false;
        // Steps past the quote or the backslash alike, which leaves m_at either after the string
        // or on the escape letter.
        if (*m_at++ == '"')
            break;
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
                const int value = HexDigit::value(uchar(*m_at++));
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
    return decodeUtf8(utf8, text, LeadingMark::Kept);
}

bool JsonByteCursor::readInteger(qint64 &number)
{
    skipSpace();
    // Works on a copy, so that m_at moves only once the whole number is accepted.
    const char *at = m_at;
    const bool negative = at < m_end && *at == '-';
    if (negative)
        ++at;
    const char *digits = at;
    while (at < m_end && isDigit(*at))
        ++at;
    const qsizetype count = at - digits;
    // Fifteen digits stay below 2^53, so a double holds them exactly and the qint64 below cannot
    // overflow. "0" passes; "007" and "-0" do not.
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

bool JsonByteCursor::readBool(bool &value)
{
    if (takeWord(trueWord))
        value = true;
    else if (takeWord(falseWord))
        value = false;
    else
        return false;
    return true;
}

bool JsonByteCursor::readOptionalString(std::optional<QString> &text)
{
    if (takeWord(nullWord)) {
        text.reset();
        return true;
    }
    QString value;
    if (!readString(value))
        return false;
    text = std::move(value);
    return true;
}

// Called at the opening quote.
bool JsonByteCursor::skipString()
{
    for (++m_at; m_at < m_end; ++m_at) {
        if (*m_at == '"') {
            ++m_at;
            return true;
        }
        // Steps onto the escaped character, which the loop then passes unread, so \" does not end
        // the string.
        if (*m_at == '\\' && ++m_at == m_end)
            return false;
    }
    return false;
}

bool JsonByteCursor::skipValue()
{
    skipSpace();
    qsizetype depth = 0;
    do {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '"':
            if (!skipString())
                return false;
            // In a do-while this goes to the depth test: a string on its own ends the value, and
            // the step below is left out because skipString() is already past the quote.
            continue;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            // A closing bracket with nothing open means there was no value here. One count serves
            // both kinds of bracket.
            if (--depth < 0)
                return false;
            break;
        case ',':
        case ' ':
        case '\n':
        case '\r':
        case '\t':
        case ':':
            // Leading space is already gone, so a separator outside any bracket stands where the
            // value should be.
            if (depth == 0)
                return false;
            break;
        default:
            // A number or a word: taken up to where the next token starts.
            while (m_at + 1 < m_end && !tokenEnds.contains(m_at[1]))
                ++m_at;
            break;
        }
        // Passes a bracket, a separator or the last byte of a number or word. A lone number leaves
        // depth at 0 and ends the loop; for [1,2] it runs until the closing bracket brings depth
        // back to 0.
        ++m_at;
    } while (depth > 0);
    return true;
}

bool JsonByteCursor::atEnd()
{
    skipSpace();
    return m_at == m_end;
}

qsizetype JsonByteCursor::offset() const
{
    return m_at - m_begin;
}

// For going back to a place offset() gave, also after a failed read. The range is not checked: the
// caller keeps it between 0 and the size of the bytes.
void JsonByteCursor::seek(qsizetype offset)
{
    m_at = m_begin + offset;
}
