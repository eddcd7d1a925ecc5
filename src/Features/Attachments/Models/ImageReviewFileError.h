#pragma once

#include <QString>

// A file system step of image review that failed: which step, on which
// path, and the system's reason.
struct ImageReviewFileError
{
    enum class Kind { createFolder, read, write, decode, list, remove };

    Kind kind = Kind::read;
    QString path;
    QString reason;

    QString localizedDescription() const;
};
