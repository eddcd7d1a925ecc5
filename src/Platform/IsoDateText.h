#pragma once

#include <QString>

class QDateTime;

// ISO 8601 text of a moment in UTC with the zone letter Z, in the two
// precisions our files use.
namespace IsoDateText {

// "2026-03-01T09:30:00Z": whole seconds, any fraction dropped.
QString seconds(const QDateTime &date);
// "2026-03-01T09:30:00.250Z".
QString milliseconds(const QDateTime &date);

} // namespace IsoDateText
