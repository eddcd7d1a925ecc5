/*
 * Stores a list of symbol drawings as compact JSON and turns that file back into drawings that are
 * rendered into a cache. Writing goes through encode, a comparison with the present file and an
 * atomic write. Reading goes through a size-limited read, a check of version and length, and
 * drawingFrom for each entry. One bad entry discards the whole list, and warm then prepares
 * nothing.
 */
#include "DesignSystem/Icons/FirstFrameSymbols.h"

#include "DesignSystem/Icons/SymbolIcon.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace FirstFrameSymbols {
namespace {
const QString symbolPrefix = QStringLiteral(":/Symbols/");
const QString symbolSuffix = QStringLiteral(".svg");
// Bounds what one entry can make warm allocate: 1024 by 1024 pixels at four bytes each is already
// 4 MB.
constexpr int maxPixelSide = 1024;
constexpr qreal maxDevicePixelRatio = 8.0;

// Only the file of a symbol name in our set.
bool isSymbolFile(const QString &path)
{
    if (!path.startsWith(symbolPrefix) || !path.endsWith(symbolSuffix))
        return false;
    // The prefix ends in "/" and the suffix starts with ".", so the two cannot overlap and the
    // length is never negative. ":/Symbols/moon.svg" has 18 characters, and 18 - 10 - 4 leaves the
    // 4 of "moon".
    const QString name = path.sliced(symbolPrefix.size(), path.size() - symbolPrefix.size() - symbolSuffix.size());
    return SymbolIcon::isSymbolName(name) && QFile::exists(path);
}

std::optional<SymbolImageCache::Drawing> drawingFrom(const QJsonValue &value)
{
    // A missing or wrongly typed field reads as 0 or an empty string, which the checks below
    // reject, so no field needs a type check of its own.
    const QJsonObject object = value.toObject();
    const QString path = object.value(QLatin1String("path")).toString();
    const int width = object.value(QLatin1String("width")).toInt();
    const int height = object.value(QLatin1String("height")).toInt();
    const qreal ratio = object.value(QLatin1String("ratio")).toDouble();
    const QString colorName = object.value(QLatin1String("color")).toString();
    const QColor color = QColor::fromString(colorName);
    const bool inRange = width > 0 && width <= maxPixelSide && height > 0 && height <= maxPixelSide && ratio > 0
                         && ratio <= maxDevicePixelRatio;
    // QColor also parses names such as "red"; the "#" requirement admits only the hex form that
    // encode writes.
    if (!inRange || !color.isValid() || !colorName.startsWith(u'#') || !isSymbolFile(path))
        return std::nullopt;
    return SymbolImageCache::Drawing{path, QSize(width, height), ratio, color};
}

QByteArray encode(const QString &version, const QList<SymbolImageCache::Drawing> &drawings)
{
    QJsonArray list;
    // Cuts the list to what read accepts: of 100 drawings the first 96 are written, where a longer
    // file would be refused as a whole.
    for (const SymbolImageCache::Drawing &drawing : drawings.first(qMin(drawings.size(), maxDrawings))) {
        // HexArgb keeps the alpha channel, so a half-transparent red is stored as "#80ff0000" and
        // comes back unchanged.
        list.append(QJsonObject{{QLatin1String("path"), drawing.svgPath},
                                {QLatin1String("width"), drawing.pixelSize.width()},
                                {QLatin1String("height"), drawing.pixelSize.height()},
                                {QLatin1String("ratio"), drawing.devicePixelRatio},
                                {QLatin1String("color"), drawing.color.name(QColor::HexArgb)}});
    }
    return QJsonDocument(QJsonObject{{QLatin1String("version"), version}, {QLatin1String("symbols"), list}})
        .toJson(QJsonDocument::Compact);
}

QByteArray readBounded(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asks for one byte over the limit to tell a full file from an oversized one: 24576 bytes are
    // returned, while 24577 read means too large and gives nothing.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    return bytes.size() > maxFileBytes ? QByteArray() : bytes;
}
}

QString filePath()
{
    return QDir(HomeDirectory::appCacheDirectory()).filePath(QStringLiteral("first-frame-symbols.json"));
}

QList<SymbolImageCache::Drawing> read(const QString &path, const QString &version)
{
    // A file that is missing, oversized or malformed ends up as an empty object here, so it needs
    // no error path of its own.
    const QJsonObject root = QJsonDocument::fromJson(readBounded(path)).object();
    const QJsonArray list = root.value(QLatin1String("symbols")).toArray();
    if (root.value(QLatin1String("version")).toString() != version || list.size() > maxDrawings)
        return {};
    QList<SymbolImageCache::Drawing> drawings;
    for (const QJsonValue &value : list) {
        const std::optional<SymbolImageCache::Drawing> drawing = drawingFrom(value);
        if (!drawing)
            return {};
        drawings.append(*drawing);
    }
    return drawings;
}

std::expected<void, QString> write(const QString &path, const QString &version,
                                   const QList<SymbolImageCache::Drawing> &drawings)
{
    const QByteArray bytes = encode(version, drawings);
    // QJsonObject keeps its keys sorted, so equal lists encode to equal bytes. A file that cannot
    // be read compares as empty, which the encoded text never is, and is therefore written.
    if (readBounded(path) == bytes)
        return {};
    return AtomicFileWriter::writeBytes(path, bytes);
}

void warm(const QString &path, const QString &version, SymbolImageCache &cache)
{
    for (const SymbolImageCache::Drawing &drawing : read(path, version))
        cache.prepare(drawing);
}

} // namespace FirstFrameSymbols
