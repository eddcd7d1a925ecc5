#pragma once

#include "DesignSystem/Icons/SymbolImageCache.h"

#include <QList>
#include <QString>

#include <expected>

// The symbol drawings the last start's first frame asked for, kept in a small
// file so the next start draws them on a worker while its main thread waits
// for the window's files. The file is outside input: anything missing,
// malformed, too large, from another version or naming a file other than one
// of our symbols makes the whole list empty.
namespace FirstFrameSymbols {

// More than a first frame draws; a longer list is not read.
inline constexpr qsizetype maxDrawings = 96;
inline constexpr qsizetype maxFileBytes = 24 * 1024;

// "first-frame-symbols.json" in the app's cache folder.
QString filePath();

QList<SymbolImageCache::Drawing> read(const QString &path, const QString &version);
// Writes only when the list differs from the file's.
std::expected<void, QString> write(const QString &path, const QString &version,
                                   const QList<SymbolImageCache::Drawing> &drawings);
// Reads the file and draws its list into `cache`.
void warm(const QString &path, const QString &version, SymbolImageCache &cache);

} // namespace FirstFrameSymbols
