#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The settings window's pages for screenshot runs, each with its data in
// place: profile, preferences, persona, gateway, models, billing and the
// providers with their sheets.
namespace ScreenshotSettingsScenes {

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotSettingsScenes
