#pragma once

#include <QString>

// True when `version` is newer than `other`. Versions compare by their
// dot-separated whole numbers; a piece that is not a whole number
// ("3-beta") is dropped, not read as 0, and a missing position counts as 0.
bool compareVersions(const QString &version, const QString &other);
