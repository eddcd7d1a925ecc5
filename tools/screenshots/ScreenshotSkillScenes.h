#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The skills page for screenshot runs: the shipped skill catalog and the
// stand-in core's own skills.
namespace ScreenshotSkillScenes {

enum class Scene { All, Installed, Recommend, Detail, RepositoryCard };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotSkillScenes
