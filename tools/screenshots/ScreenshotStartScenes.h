#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The app before the dashboard for screenshot runs: the start-up check, the
// sign-in gate in each state, the initial screen with and without a core,
// and the tray popup over it.
namespace ScreenshotStartScenes {

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotStartScenes
