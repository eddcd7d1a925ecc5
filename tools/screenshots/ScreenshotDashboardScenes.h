#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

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
// Signed in with a core installed and the dashboard shown as a new user finds it.
QCoro::Task<ScreenshotStage::Result> reachDashboard(ScreenshotStage &stage);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotDashboardScenes
