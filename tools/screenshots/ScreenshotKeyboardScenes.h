#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

// The window driven by the keyboard alone, as a person without a pointer
// does: each scene presses keys and fails, saying what did not happen, when
// a path is broken; the picture shows where the focus ring ended.
namespace ScreenshotKeyboardScenes {

enum class Scene {
    // Tab to the composer, type, Return sends.
    SendFromComposer,
    // Tab into the chat list, Down to the next chat, Return opens it.
    SwitchChat,
    // Tab to the settings row, Return opens its panel with the focus inside.
    OpenSettings,
    // Esc closes the search card and the settings panel, and the focus goes
    // back to what opened each.
    EscapeCloses,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

} // namespace ScreenshotKeyboardScenes
