#pragma once

#include <QtGlobal>

// Numbers read from outside (the core's JSON) can be anything a double holds:
// these turn them into counts without overflow.
namespace SaturatingNumbers {

// The integer nearest to the number within the range of qint64; NaN is 0.
qint64 clampedInteger(double number);
// The sum, held at the ends of the range instead of wrapping.
qint64 add(qint64 left, qint64 right);

} // namespace SaturatingNumbers
