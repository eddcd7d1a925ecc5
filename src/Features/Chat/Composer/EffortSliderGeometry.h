#pragma once

#include <optional>

// The effort slider: equal segments, one per offered effort, picked by the
// pointer's position.
namespace EffortSliderGeometry {

// The segment under the pointer, clamped to the ends; nothing for a zero-width slider.
std::optional<int> segmentAt(double x, double width, int count);
// The centre of a segment; an effort outside the list sits on the first.
double segmentCentre(int index, double width, int count);
// Keeps the whole thumb within the slider while dragging.
double clampedThumbCentre(double x, double width, double thumbSize);

} // namespace EffortSliderGeometry
