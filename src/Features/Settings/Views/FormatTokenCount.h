#pragma once

#include <QString>

// A token count in whole thousands or millions ("1K", "2M"), rounded down;
// counts below a thousand, zero and negative ones as they are.
QString formatTokenCount(qint64 count);
