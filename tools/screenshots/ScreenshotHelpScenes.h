#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The help window over the dashboard: the quick questions of the page it was
// opened from, and a conversation answered offline from the built-in table.
namespace ScreenshotHelpScenes {

enum class Scene { QuickQuestions, Conversation };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotHelpScenes
