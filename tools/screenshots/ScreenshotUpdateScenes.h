#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The app's own updates for screenshot runs: the updater's view against the
// stand-in feed, with a newer version, a download under way or refused.
namespace ScreenshotUpdateScenes {

enum class Scene { Available, Downloading, Failed };

// The stand-in feed offering 1.1.0, its archive ready to download as `scene` needs.
QCoro::Task<ScreenshotStage::Result> serveUpdateFeed(Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotUpdateScenes
