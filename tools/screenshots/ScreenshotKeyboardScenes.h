#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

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
    // Esc closes the search card, the settings panel, the help window and
    // the tray popup, and the focus goes back to what opened each.
    EscapeCloses,
    // Return on a catalogue row opens its card with the focus inside; Esc
    // closes it and the focus is back on the row.
    EscapeClosesSkillCard,
    EscapeClosesPluginCard,
    EscapeClosesAgentCard,
    // The recommended-extras question takes and keeps the focus; Return and
    // Esc answer it and the focus goes back to the composer.
    RecommendedExtras,
    // Up and Down walk the sidebar's agents, folders and chats, Right and
    // Left unfold and fold, Return opens.
    SidebarTree,
    // After a change of page or of the settings, the focus is on the new screen.
    FocusFollowsScreens,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotKeyboardScenes
