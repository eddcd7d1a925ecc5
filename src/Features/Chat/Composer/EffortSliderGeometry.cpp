/*
 * Converts between pointer positions and equal slider segments; a count of zero or less is treated
 * as one segment.
 */
#include "Features/Chat/Composer/EffortSliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

double segmentWidth(double width, int count)
{
    return width / double(count > 0 ? count : 1);
}

} // namespace

namespace EffortSliderGeometry {

std::optional<int> segmentAt(double x, double width, int count)
{
    const double quotient = x / segmentWidth(width, count);
    // A zero width divides by zero, giving infinity or NaN, which must not reach the int cast.
    if (!std::isfinite(quotient))
        return std::nullopt;
    // With width 300 and 3 segments, x 250 gives 2.5 and so segment 2; x 300 gives 3 and is
    // clamped to 2.
    return int(std::clamp(std::trunc(quotient), 0.0, double(std::max(count - 1, 0))));
}

double segmentCentre(int index, double width, int count)
{
    const int segment = index < 0 || index >= count ? 0 : index;
    return (segment + 0.5) * segmentWidth(width, count);
}

double clampedThumbCentre(double x, double width, double thumbSize)
{
    // std::clamp needs ordered bounds, so on a slider narrower than the thumb the upper one is
    // raised to the lower.
    return std::clamp(x, thumbSize / 2, std::max(thumbSize / 2, width - thumbSize / 2));
}

} // namespace EffortSliderGeometry
