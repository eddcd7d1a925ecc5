#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <expected>

// Images pasted into the composer, kept as PNG files under ~/.orvane/uploads
// so a turn can attach them; old ones are removed.
namespace PastedImageStore {

inline constexpr int maxAgeDays = 7;

QString folder();
// Writes "paste_<ms since 1970>.png"; an image that cannot be encoded as PNG is refused.
std::expected<QString, QString> write(const QImage &image, const QString &folder, qint64 nowMs);
// Removes pasted images last written before the cutoff; returns how many went.
int removeOlderThan(const QString &folder, const QDateTime &cutoff);

} // namespace PastedImageStore
