#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The plugins page for screenshot runs: the shipped catalog, the stand-in
// core's own plugins, and two catalog plugins installed through its CLI, one
// of them disabled.
namespace ScreenshotPluginScenes {

enum class Scene { All, Installed, Recommend, Detail, InstallSheet };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotPluginScenes
