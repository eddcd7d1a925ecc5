#pragma once

#include <functional>

// What the collaboration panel asks of the region that hosts it; an unset
// action hides its button.
struct CollabPanelOperations
{
    std::function<void()> collapse;
    std::function<void()> close;
};
