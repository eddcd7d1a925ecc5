#pragma once

#include <QString>

#include <optional>

namespace TextFile {

// The file's bytes read as UTF-8, or nothing when it cannot be opened.
std::optional<QString> read(const QString &path);

} // namespace TextFile
