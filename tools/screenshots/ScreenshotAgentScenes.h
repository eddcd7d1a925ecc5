#pragma once

#include "ScreenshotStage.h"

#include <QCoro/QCoroTask>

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

} // namespace ScreenshotAgentScenes
