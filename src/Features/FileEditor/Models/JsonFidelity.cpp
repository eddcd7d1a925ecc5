/*
 * Checks whether JSON can be parsed and written again without changing its data. survivesRewrite()
 * runs one Scanner over the bytes; its scan methods call each other by recursion and share the
 * position m_at, which only moves forward. The first false ends the whole scan, be it for broken
 * syntax, a duplicate key, an integer that is too large or half a surrogate pair. It is meant for
 * text that a real parser has already accepted, as in prettyJSON().
 */
#include "Features/FileEditor/Models/JsonFidelity.h"

#include <QSet>
#include <QString>

#include <cmath>

namespace JsonFidelity {
namespace {

// Up to 2^53, or 9007199254740992, a double holds every integer exactly; 9007199254740993 already
// has no double of its own.
constexpr qlonglong largestExactInteger = qlonglong(1) << 53;

class Scanner
{
public:
    explicit Scanner(const QByteArray &json)
        : m_json(json)
    {
    }

    bool scanDocument()
    {
        if (!scanValue())
            return false;
        // Only blank space may follow the value; anything else leaves m_at short of the end and
        // fails the scan.
        skipSpace();
        return m_at == m_json.size();
    }

private:
    // The zero byte at the end matches no expected character, so callers need no end check of
    // their own.
    char peek() const { return m_at < m_json.size() ? m_json.at(m_at) : '\0'; }

    void skipSpace()
    {
        while (m_at < m_json.size() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    bool consume(char expected)
    {
        skipSpace();
        if (peek() != expected)
            return false;
        ++m_at;
        return true;
    }

    bool scanValue()
    {
        skipSpace();
        switch (peek()) {
        case '{': return scanObject();
        case '[': return scanArray();
        case '"': return scanString(nullptr);
        case 't': return scanWord("true");
        case 'f': return scanWord("false");
        case 'n': return scanWord("null");
        // Also reached at the end of input or on a stray character, where scanNumber() finds no
        // digits and fails.
        default: return scanNumber();
        }
    }

    bool scanObject()
    {
        ++m_at;
        QSet<QString> keys;
        if (consume('}'))
            return true;
        do {
            skipSpace();
            QString key;
            if (peek() != '"' || !scanString(&key) || keys.contains(key))
                return false;
            keys.insert(key);
            if (!consume(':') || !scanValue())
                return false;
        } while (consume(','));
        return consume('}');
    }

    bool scanArray()
    {
        ++m_at;
        if (consume(']'))
            return true;
        do {
            if (!scanValue())
                return false;
        } while (consume(','));
        return consume(']');
    }

    bool scanWord(const char *word)
    {
        const QByteArray expected(word);
        if (m_json.mid(m_at, expected.size()) != expected)
            return false;
        m_at += expected.size();
        return true;
    }

    bool scanNumber()
    {
        const qsizetype start = m_at;
        bool isInteger = true;
        while (m_at < m_json.size()) {
            const char c = peek();
            // A point or exponent makes the literal a double: 1.0 and 1e3 skip the integer limit
            // below.
            if (c == '.' || c == 'e' || c == 'E')
                isInteger = false;
            else if (!(c == '-' || c == '+' || (c >= '0' && c <= '9')))
                break;
            ++m_at;
        }
        if (m_at == start)
            return false;
        const QByteArray literal = m_json.mid(start, m_at - start);
        bool ok = false;
        if (isInteger) {
            const qlonglong value = literal.toLongLong(&ok);
            return ok && value <= largestExactInteger && value >= -largestExactInteger;
        }
        const double value = literal.toDouble(&ok);
        // A value beyond the range of double, such as 1e400, fails.
        return ok && std::isfinite(value);
    }

    // Decodes into `decoded` when given; fails on half a surrogate pair.
    bool scanString(QString *decoded)
    {
        ++m_at;
        const qsizetype start = m_at;
        bool hasEscapes = false;
        while (m_at < m_json.size() && peek() != '"') {
            if (peek() == '\\') {
                hasEscapes = true;
                // Steps over the escaped character too, so \" does not end the string. It also
                // means a backslash in the raw bytes is always followed by another byte.
                ++m_at;
            }
            ++m_at;
        }
        if (m_at >= m_json.size())
            return false;
        const QByteArray raw = m_json.mid(start, m_at - start);
        ++m_at;
        if (!hasEscapes) {
            if (decoded)
                *decoded = QString::fromUtf8(raw);
            return true;
        }
        return decodeEscapes(raw, decoded);
    }

    static bool decodeEscapes(const QByteArray &raw, QString *decoded)
    {
        QString text;
        QByteArray plain;
        // Plain bytes are gathered and decoded together, because one character may take several
        // UTF-8 bytes and would break if converted byte by byte.
        const auto flushPlain = [&] {
            text += QString::fromUtf8(plain);
            plain.clear();
        };
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw.at(i) != '\\') {
                plain.append(raw.at(i));
                continue;
            }
            flushPlain();
            const char kind = raw.at(++i);
            if (kind != 'u') {
                // The two arrays pair up by position: 'n' is at index 5 in the first, and index 5
                // in the second is the line feed.
                static const QByteArray from("\"\\/bfnrt");
                static const QByteArray to("\"\\/\b\f\n\r\t");
                const qsizetype index = from.indexOf(kind);
                if (index < 0)
                    return false;
                text += QChar(to.at(index));
                continue;
            }
            bool ok = false;
            const ushort unit = raw.mid(i + 1, 4).toUShort(&ok, 16);
            if (!ok)
                return false;
            // One escape gives one UTF-16 unit, so a character outside the Basic Multilingual
            // Plane arrives as two escapes. Pairs can only be checked once the text is complete.
            text += QChar(unit);
            i += 4;
        }
        flushPlain();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar unit = text.at(i);
            // Skips the second half of a proper pair; any surrogate met on its own fails the
            // string.
            if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (unit.isSurrogate())
                return false;
        }
        if (decoded)
            *decoded = text;
        return true;
    }

    // Held by reference, so the bytes must outlive the scanner.
    const QByteArray &m_json;
    qsizetype m_at = 0;
};

} // namespace

bool survivesRewrite(const QByteArray &json)
{
    return Scanner(json).scanDocument();
}

} // namespace JsonFidelity
