#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Reads JSON straight from its bytes, one token at a time, for files too big
// to build a document of first. Every read answers false at the first byte it
// does not expect, leaving the position undefined: callers give up on the
// bytes then and leave them to the JSON reader. It refuses what that reader
// might take differently (escaped surrogate pairs, numbers it would round).
class JsonByteCursor
{
public:
    explicit JsonByteCursor(QByteArrayView bytes);

    // Inline, as every token starts with them.
    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    // True, past `ch`, when `ch` comes next after any space.
    bool take(char ch)
    {
        skipSpace();
        if (m_at == m_end || *m_at != ch)
            return false;
        ++m_at;
        return true;
    }
    bool takeWord(QByteArrayView word);
    // A key in plain ASCII without escapes, then its colon.
    bool readKey(QByteArrayView &key);
    bool readString(QString &text);
    // The bytes of a string without escapes or control characters, its UTF-8
    // unchecked; false for any other string.
    bool readPlainString(QByteArrayView &raw);
    // A string whose closing quote is `size` bytes on, its bytes as they
    // stand, not even looked at: for readers of fixed forms that check each.
    bool readStringOfSize(qsizetype size, QByteArrayView &raw);
    // A whole number the JSON reader reads exactly the same: no fraction, no
    // exponent, no leading zero, at most fifteen digits.
    bool readInteger(qint64 &number);
    bool readBool(bool &value);
    // A string, or null as nothing.
    bool readOptionalString(std::optional<QString> &text);
    // Past one value of any kind. Only strings and brackets are checked: what
    // is skipped is for the JSON reader to judge.
    bool skipValue();
    // True when nothing but space is left.
    bool atEnd();

    qsizetype offset() const;
    void seek(qsizetype offset);

private:
    bool skipString();
    bool readEscapedString(const char *start, QString &text);

    const char *m_begin;
    const char *m_at;
    const char *m_end;
};
