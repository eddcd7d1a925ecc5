#pragma once

#include <QString>

// The text the editor shows for a JSON file and the size label of its status line.
namespace FileEditorFormat {

// The JSON object or array re-written with sorted keys, one member per line;
// the text as given when it is not such JSON or when re-writing it would
// change its data (see JsonFidelity).
QString prettyJSON(const QString &text);
// "1023 B", "1.5 KB", "5120.0 MB": no locale, a full stop as separator.
QString sizeLabel(quint64 bytes);
// The label of the file's size now; empty when it cannot be read.
QString fileSizeString(const QString &path);

} // namespace FileEditorFormat
