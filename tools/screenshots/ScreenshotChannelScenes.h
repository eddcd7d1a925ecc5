#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

// The channels screens for screenshot runs: signed in with the stand-in core
// holding linked, half-configured and failing channel accounts.
namespace ScreenshotChannelScenes {

enum class Scene {
    Channels,
    AddSheet,
    WeixinQr,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

} // namespace ScreenshotChannelScenes
