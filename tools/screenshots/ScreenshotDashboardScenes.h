#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

// The main window's scenes for screenshot runs: signed in with a core, a chat
// with a few exchanges open, and the window set up as each scene needs.
namespace ScreenshotDashboardScenes {

enum class Scene {
    ChatWithInspector,
    PlaceholderPage,
    TitlePopover,
    RecommendedExtras,
    SessionDetails,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

} // namespace ScreenshotDashboardScenes
