#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

// The help window over the dashboard: the quick questions of the page it was
// opened from, and a conversation answered offline from the built-in table.
namespace ScreenshotHelpScenes {

enum class Scene { QuickQuestions, Conversation };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

} // namespace ScreenshotHelpScenes
