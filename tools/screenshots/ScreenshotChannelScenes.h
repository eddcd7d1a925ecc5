#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The channels screens for screenshot runs: signed in with the stand-in core
// holding linked, half-configured and failing channel accounts.
namespace ScreenshotChannelScenes {

enum class Scene {
    Channels,
    AddSheet,
    WeixinQr,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotChannelScenes
