#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// How a text file wrote what the editor shows as plain lines: a UTF-8 byte
// order mark and each line's own end (LF, CRLF or a lone CR). Encoding the
// unchanged text gives the file's bytes back; lines added by an edit end as
// most of the file's lines do.
struct TextFileFormat
{
    enum class LineEnd : quint8 { Lf, CrLf, Cr };

    bool hasByteOrderMark = false;
    QList<LineEnd> lineEnds;

    LineEnd prevailingLineEnd() const;

    // The text with every line end as "\n", or nothing when the bytes are not UTF-8.
    struct Decoded;
    static std::optional<Decoded> decode(const QByteArray &bytes);
    QByteArray encode(const QString &text) const;
};

struct TextFileFormat::Decoded
{
    QString text;
    TextFileFormat format;
};
