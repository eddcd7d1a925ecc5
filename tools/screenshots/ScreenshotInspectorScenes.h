#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The workspace inspector beside the chat, over a seeded agent workspace:
// the outputs list alone; the project tree beside it; a report opened from a
// chat's file link across the widened inspector; a code file opened from the
// list in the editor, over the list.
namespace ScreenshotInspectorScenes {

enum class Scene { Outputs, ProjectFiles, FileLink, CodeEditor };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotInspectorScenes
