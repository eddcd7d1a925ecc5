#pragma once

#include <QString>

// The budget page's token counts: one decimal with K or M ("1.5K", "12.3M"),
// unlike the whole-number counts elsewhere in the app.
namespace BudgetFormat {

QString tokenCount(qint64 count);
// The whole percentage of a fraction, truncated and capped at 999.
QString percent(double fraction);

} // namespace BudgetFormat
