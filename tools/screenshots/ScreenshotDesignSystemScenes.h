#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The design system's parts for screenshot runs: its components on one
// sheet, and the alert a file dialog that cannot load shows.
namespace ScreenshotDesignSystemScenes {

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotDesignSystemScenes
