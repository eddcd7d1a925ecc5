#pragma once

#include <QString>

// Why a write of the core's configuration file did not happen.
struct ConfigFileError
{
    enum class Kind {
        Unreadable,    // the file exists but is not a JSON object: left as it is
        FolderMissing, // ~/.orvane does not exist
        WrongType,     // a value the write edits is no object (its dotted key in detail): left as it is
        WriteFailed,
    };

    Kind kind = Kind::WriteFailed;
    QString path;
    QString detail;

    QString localizedDescription() const;
};
