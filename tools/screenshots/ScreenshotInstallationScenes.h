#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The first-run wizard for screenshot runs, signed in without a core: each
// step with its running, done and failed states. The installers' work is
// swapped for fixtures that leave them where the scene shows them.
namespace ScreenshotInstallationScenes {

enum class Scene {
    Welcome,
    EnvironmentChecking,
    EnvironmentFailed,
    NodeRunning,
    NodeDone,
    NodeFailed,
    CoreRunning,
    CoreDone,
    CoreFailed,
    Configuration,
    ConfigurationShortToken,
    Complete,
    CompleteFailed,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotInstallationScenes
