#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

class ScreenshotSceneRegistry;

// The agent and persona screens for screenshot runs: signed in with the
// stand-in core, a main agent with filled persona files and four sub-agents.
namespace ScreenshotAgentScenes {

enum class Scene {
    Persona,
    Agents,
    AgentsCreate,
    AgentSettingsPanel,
    PersonaSettingsList,
};

QCoro::Task<ScreenshotStage::Result> reach(ScreenshotStage &stage, Scene scene);

// Adds the scenes to the run, in the order --list shows them.
void registerScenes(ScreenshotSceneRegistry &registry);

} // namespace ScreenshotAgentScenes
