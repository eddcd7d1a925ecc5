/*
 * Reads a whole file as UTF-8; an unopenable file gives nothing, an empty one an empty string.
 */
#include "Platform/TextFile.h"

#include <QFile>

namespace TextFile {

std::optional<QString> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace TextFile
