#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The collaboration panel beside the chat, showing collaborations seeded
// into it: none, earlier ones only, the clarification, the plan waiting for
// approval, a running plan with live task cards, its settings popover and
// the finished report.
namespace ScreenshotCollabScenes {

enum class Scene { Empty, History, Clarifying, AwaitingApproval, Running, Settings, Interrupted, Completed };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotCollabScenes
