/*
 * Builds a RIFF file in memory from the inside out: the integer helpers append little-endian
 * values, chunk() puts an id and a size before a finished body, and avi() nests the header lists,
 * the frames and the index. Since a size comes before its body, a body must be complete before it
 * is wrapped.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

// A tiny uncompressed AVI (planar YUV 4:2:0 frames of one colour each), made
// by the test that needs it: a few kilobytes every video decoder reads.
namespace TinyVideo {

namespace Detail {

inline void u32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline void u16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void chunk(QByteArray &out, const char *id, const QByteArray &body)
{
    out.append(id, 4);
    // The size leaves out the 8-byte header and the padding byte: a 3-byte body is recorded as 3
    // but takes 12 bytes.
    u32(out, quint32(body.size()));
    out.append(body);
    if (body.size() % 2)
        out.append('\0');
}

inline QByteArray list(const char *type, const QByteArray &body)
{
    return QByteArray(type, 4) + body;
}

inline QByteArray frame(int width, int height, const QColor &colour)
{
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    // Integer BT.601 conversion to limited range: black gives luma 16 and white 235, while pure
    // red gives luma 82, blue 91 and red 240.
    const char luma = char(16 + (66 * r + 129 * g + 25 * b + 128) / 256);
    const char blue = char(128 + (-38 * r - 74 * g + 112 * b + 128) / 256);
    const char red = char(128 + (112 * r - 94 * g - 18 * b + 128) / 256);
    const int lumaBytes = width * height;
    // Each chroma plane holds one sample per 2x2 block, so a 16x16 frame is 256 + 64 + 64 = 384
    // bytes, the same as frameBytes in avi().
    return QByteArray(lumaBytes, luma) + QByteArray(lumaBytes / 4, blue) + QByteArray(lumaBytes / 4, red);
}

} // namespace Detail

// Width and height even; ten frames a second.
inline QByteArray avi(int width, int height, const QList<QColor> &frames)
{
    using namespace Detail;
    constexpr int fps = 10;
    const int frameBytes = width * height * 3 / 2;
    QByteArray avih;
    for (quint32 value : {quint32(1000000 / fps), quint32(frameBytes * fps), 0u, 0x10u, quint32(frames.size()), 0u, 1u,
                          quint32(frameBytes), quint32(width), quint32(height), 0u, 0u, 0u, 0u})
        u32(avih, value);
    QByteArray strh("vidsI420", 8);
    u32(strh, 0);
    u16(strh, 0);
    u16(strh, 0);
    // Rate over scale, here 10 over 1, gives the frame rate.
    for (quint32 value : {0u, 1u, quint32(fps), 0u, quint32(frames.size()), quint32(frameBytes), 0xFFFFFFFFu, 0u})
        u32(strh, value);
    for (quint16 value : {quint16(0), quint16(0), quint16(width), quint16(height)})
        u16(strh, value);
    QByteArray strf;
    // The format header counts itself: its fields add up to these 40 bytes.
    u32(strf, 40);
    u32(strf, quint32(width));
    u32(strf, quint32(height));
    u16(strf, 1);
    // Bits per pixel: 8 of luma plus 4 for the two quarter-size chroma planes.
    u16(strf, 12);
    strf.append("I420", 4);
    for (quint32 value : {quint32(frameBytes), 0u, 0u, 0u, 0u})
        u32(strf, value);
    QByteArray strl;
    chunk(strl, "strh", strh);
    chunk(strl, "strf", strf);
    QByteArray hdrl;
    chunk(hdrl, "avih", avih);
    chunk(hdrl, "LIST", list("strl", strl));

    QByteArray movi("movi", 4);
    QByteArray index;
    for (const QColor &colour : frames) {
        index.append("00db", 4);
        u32(index, 0x10);
        // Taken before the frame is appended, this is the offset of its chunk from the "movi"
        // type: 4 for the first frame, and 4 + 8 + 384 = 396 for the second at 16x16.
        u32(index, quint32(movi.size()));
        u32(index, quint32(frameBytes));
        chunk(movi, "00db", frame(width, height, colour));
    }
    QByteArray body("AVI ", 4);
    chunk(body, "LIST", list("hdrl", hdrl));
    chunk(body, "LIST", movi);
    chunk(body, "idx1", index);
    QByteArray file;
    chunk(file, "RIFF", body);
    return file;
}

inline bool write(const QString &path, int width, int height, const QList<QColor> &frames)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(avi(width, height, frames)) >= 0;
}

} // namespace TinyVideo
