#pragma once

#include "ScreenshotStage.h"

struct DashboardWindow;

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The dashboard's sidebar for screenshot runs: agents with pinned, dated and
// untitled chats, project folders, its cards and the settings shortcut.
namespace ScreenshotSidebarScenes {

// Three agents with pinned, dated and untitled chats, the first one open.
// Returns the id of the chat the rename scene renames.
QString seedSidebar(const DashboardWindow &parts);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotSidebarScenes
