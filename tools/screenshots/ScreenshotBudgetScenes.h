#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The budget page for screenshot runs: a global rule, agents within, near and
// over their budgets, a disabled rule, and usage from the stand-in core.
namespace ScreenshotBudgetScenes {

enum class Scene {
    Page,
    AddRuleSheet,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotBudgetScenes
