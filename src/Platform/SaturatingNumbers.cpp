#include "SaturatingNumbers.h"

#include <cmath>
#include <limits>

namespace SaturatingNumbers {

qint64 clampedInteger(double number)
{
    if (std::isnan(number))
        return 0;
    // 2^63 is the first double past the range; its negative is the range's start.
    constexpr double upperBound = 9223372036854775808.0;
    if (number >= upperBound)
        return std::numeric_limits<qint64>::max();
    if (number <= -upperBound)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

qint64 add(qint64 left, qint64 right)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(left, right, &sum))
        return sum;
    return right > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace SaturatingNumbers
