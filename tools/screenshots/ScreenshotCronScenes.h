#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

// The scheduled-jobs screens for screenshot runs: signed in with the
// stand-in core holding three jobs, one of them disabled.
namespace ScreenshotCronScenes {

enum class Scene {
    Jobs,
    AddSheet,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

} // namespace ScreenshotCronScenes
