#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The chat for screenshot runs: bubbles and answers in Markdown, the composer,
// a long conversation, the terminal below it and an empty chat.
namespace ScreenshotChatScenes {

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotChatScenes
