/*
 * Takes a file through size check, reading, UTF-8 decoding and optional JSON re-indenting, and
 * returns the finished load or the first error met.
 */
#include "Features/FileEditor/Models/TextFileLoad.h"

#include "Features/FileEditor/Models/FileEditorFormat.h"

#include <QFile>

std::expected<TextFileLoad, TextFileLoadError> TextFileLoad::read(const QString &path, bool prettyPrintJson)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(TextFileLoadError{TextFileLoadError::Kind::Unreadable, 0});
    if (file.size() > maxTextBytes)
        return std::unexpected(TextFileLoadError{TextFileLoadError::Kind::TooLarge, file.size()});
    // A file that grows while it is read is cut at the limit and refused.
    const QByteArray bytes = file.read(maxTextBytes + 1);
    // The one byte asked for beyond the limit tells a file of exactly the limit from a larger one.
    if (bytes.size() > maxTextBytes)
        return std::unexpected(TextFileLoadError{TextFileLoadError::Kind::TooLarge, bytes.size()});
    // A read that fails midway still returns the bytes it got, which would otherwise pass for the
    // whole file.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(TextFileLoadError{TextFileLoadError::Kind::Unreadable, 0});
    std::optional<TextFileFormat::Decoded> decoded = TextFileFormat::decode(bytes);
    if (!decoded)
        return std::unexpected(TextFileLoadError{TextFileLoadError::Kind::NotUtf8, bytes.size()});
    // The format records the file's own line ends, taken before any re-indenting.
    TextFileLoad load{std::move(decoded->text), decoded->format, false};
    if (prettyPrintJson) {
        QString pretty = FileEditorFormat::prettyJSON(load.text);
        load.isReformatted = pretty != load.text;
        load.text = std::move(pretty);
    }
    return load;
}
