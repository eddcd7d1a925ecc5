#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

// The skills page for screenshot runs: the shipped skill catalog and the
// stand-in core's own skills.
namespace ScreenshotSkillScenes {

enum class Scene { All, Installed, Recommend, Detail, RepositoryCard };

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

} // namespace ScreenshotSkillScenes
