#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

// The plugins page for screenshot runs: the shipped catalog, the stand-in
// core's own plugins, and two catalog plugins installed through its CLI, one
// of them disabled.
namespace ScreenshotPluginScenes {

enum class Scene { All, Installed, Recommend, Detail, InstallSheet };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

} // namespace ScreenshotPluginScenes
