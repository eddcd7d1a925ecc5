#pragma once

#include "Features/FileEditor/Models/TextFileFormat.h"

#include <QString>

#include <expected>

// Why a text file's text is not shown.
struct TextFileLoadError
{
    enum class Kind { Unreadable, NotUtf8, TooLarge };

    Kind kind = Kind::Unreadable;
    qint64 size = 0;
};

// A text file read whole: the text as the editor shows it, the way to write
// it back, and whether the text is the file's JSON re-indented.
struct TextFileLoad
{
    QString text;
    TextFileFormat format;
    bool isReformatted = false;

    // Larger files are not read: a huge log would take all the memory.
    static constexpr qint64 maxTextBytes = 16 * 1024 * 1024;

    // Blocking; runs on a worker thread.
    static std::expected<TextFileLoad, TextFileLoadError> read(const QString &path, bool prettyPrintJson);
};
