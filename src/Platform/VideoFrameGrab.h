#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QObject;

// The first frame of a local video, decoded by Qt Multimedia in a module
// loaded with the first video: until then none of its libraries are loaded.
namespace VideoFrameGrab {

// Starts decoding `path` on the calling thread, which must run an event loop.
// `done` runs once, there and never before this returns, with the frame or a null image when the file could
// not be decoded or no frame came within `giveUpMs`. The returned object does
// the work: deleting it stops it. Null, with `done` never run, if the module
// cannot be loaded.
QObject *start(const QString &path, int giveUpMs, std::function<void(const QImage &frame)> done, QObject *parent);

using StartFunction = QObject *(*)(const QString &path, int giveUpMs, std::function<void(const QImage &)> done,
                                   QObject *parent);
inline constexpr char startSymbol[] = "zorvathStartVideoFrameGrab";

} // namespace VideoFrameGrab
