#pragma once

#include "Core/Command/CoreCommandOperations.h"

#include <QString>

#include <functional>
#include <optional>

// What the model table needs of the window: the core's commands and
// notices, the busy mark, the selected agent's model and the composer,
// which takes a model once one is known.
struct CoreModelTableOperations
{
    CoreCommandOperations core;
    std::function<void(bool busy)> setBusy;
    std::function<std::optional<QString>()> selectedAgentModel;
    std::function<void()> modelsKnown;
};
