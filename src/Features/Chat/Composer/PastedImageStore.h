#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>

// Images pasted into the composer, kept as files under ~/.orvane/uploads so a
// turn can attach them. Sent messages keep pointing at them: nothing removes them.
namespace PastedImageStore {

QString folder();
// Writes "paste_<ms since 1970>.png": the image encoded as PNG, or, when it
// cannot be, the clipboard's own PNG or TIFF bytes as they came.
std::expected<QString, QString> write(const QImage &image, const QByteArray &clipboardBytes, const QString &folder,
                                      qint64 nowMs);

} // namespace PastedImageStore
