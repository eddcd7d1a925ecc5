/*
 * Replaces JSON files whole and reads them back. The write overloads narrow from object to
 * document to bytes, and like writeThrough they end in AtomicFileWriter with options built in one
 * place. Reading keeps a missing file apart from an unusable one, so a caller can save the latter
 * with moveAside or copyAside before writing anew.
 */
#include "AtomicJsonFile.h"

#include <QDateTime>
#include <QFile>

namespace AtomicJsonFile {

namespace {

AtomicFileWriter::Options optionsFor(Mode mode, Folder folder)
{
    // The mode only picks how a symbolic link is treated. The file mode is OwnerOnly either way,
    // so following a link to a 0644 file leaves a 0600 one.
    return {mode == Mode::OwnerOnly ? AtomicFileWriter::Links::Refuse : AtomicFileWriter::Links::Follow, folder,
            AtomicFileWriter::FileMode::OwnerOnly};
}

} // namespace

std::expected<void, QString> writeThrough(const QString &path, Mode mode,
                                          const AtomicFileWriter::ContentWriter &writeContent, Folder folder)
{
    return AtomicFileWriter::write(path, writeContent, optionsFor(mode, folder));
}

std::expected<void, QString> writeBytes(const QString &path, const QByteArray &bytes, Mode mode, Folder folder)
{
    return AtomicFileWriter::writeBytes(path, bytes, optionsFor(mode, folder));
}

std::expected<void, QString> write(const QString &path, const QJsonDocument &document, Mode mode)
{
    return writeBytes(path, document.toJson(QJsonDocument::Indented), mode);
}

std::expected<void, QString> write(const QString &path, const QJsonObject &object, Mode mode)
{
    return write(path, QJsonDocument(object), mode);
}

ReadResult read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    // A file that is there but cannot be opened, say for want of permission, counts as Corrupt,
    // not Missing.
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadStatus::Corrupt;
        result.error = file.errorString();
        return result;
    }
    QJsonParseError parseError;
    result.document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // An empty file ends here too, since fromJson reports an error for it.
    if (parseError.error != QJsonParseError::NoError || result.document.isNull()) {
        result.status = ReadStatus::Corrupt;
        result.error = parseError.errorString();
        result.document = {};
        return result;
    }
    result.status = ReadStatus::Ok;
    return result;
}

std::optional<QJsonObject> readObject(const QString &path)
{
    const ReadResult result = read(path);
    if (!result.ok() || !result.document.isObject())
        return std::nullopt;
    return result.object();
}

namespace {

QString freeAsideName(const QString &path, const QString &suffixStem)
{
    const qint64 epoch = QDateTime::currentSecsSinceEpoch();
    QString target = QStringLiteral("%1.%2-%3").arg(path, suffixStem).arg(epoch);
    // Keeps two copies made in one second apart: with x.corrupt-100 taken, the next is
    // x.corrupt-100-1, then x.corrupt-100-2.
    for (int attempt = 1; QFile::exists(target); ++attempt)
        target = QStringLiteral("%1.%2-%3-%4").arg(path, suffixStem).arg(epoch).arg(attempt);
    return target;
}

} // namespace

std::expected<QString, QString> moveAside(const QString &path, const QString &suffixStem)
{
    const QString target = freeAsideName(path, suffixStem);
    // QFile::rename does not overwrite, so a name taken since the check gives an error.
    if (!QFile::rename(path, target))
        return std::unexpected(QStringLiteral("Could not move %1 aside").arg(path));
    return target;
}

std::expected<QString, QString> copyAside(const QString &path, const QString &suffixStem)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("Could not read %1 to keep a copy").arg(path));
    const QString target = freeAsideName(path, suffixStem);
    // The default mode makes the copy 0600 whatever the source's own mode is.
    if (auto written = writeBytes(target, source.readAll()); !written)
        return std::unexpected(written.error());
    return target;
}

} // namespace AtomicJsonFile
