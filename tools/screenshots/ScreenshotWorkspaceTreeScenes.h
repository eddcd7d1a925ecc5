#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The inspector's file panels for screenshot runs, side by side over a seeded
// agent workspace: the outputs browser with an open, unsaved report; the
// project tree with a file being renamed; the project tree asking before a
// folder is deleted.
namespace ScreenshotWorkspaceTreeScenes {

enum class Scene { Outputs, ProjectRename, DeleteConfirm };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotWorkspaceTreeScenes
