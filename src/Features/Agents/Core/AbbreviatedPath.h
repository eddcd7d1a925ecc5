#pragma once

#include <QString>

namespace AbbreviatedPath {

// The path with every occurrence of the home folder's path replaced by "~";
// a path outside the home folder comes back unchanged.
QString fromHome(const QString &path);

} // namespace AbbreviatedPath
