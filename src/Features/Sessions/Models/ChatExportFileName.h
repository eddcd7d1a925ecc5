#pragma once

#include <QString>

// The file name an export of a chat suggests: its title as one safe name
// (no path separator, control character or leading dot, no surrounding
// spaces) with ".md", at most 255 bytes of UTF-8 with no character split,
// and the default chat title when nothing of the title is left.
QString chatExportFileName(const QString &title);
