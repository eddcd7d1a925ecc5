#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The scheduled-jobs screens for screenshot runs: signed in with the
// stand-in core holding three jobs, one of them disabled.
namespace ScreenshotCronScenes {

enum class Scene {
    Jobs,
    AddSheet,
    // The sheet with an expression the core refuses: Add off, the reason beside the field.
    AddSheetRefused,
    // The sheet with its agent list open.
    AgentPicker,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotCronScenes
