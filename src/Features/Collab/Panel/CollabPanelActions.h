#pragma once

#include "Features/Collab/Commander/CommanderConfig.h"
#include "Features/Collab/Models/CollabPhase.h"

#include <functional>

struct CollabSession;
class CollabViewModel;

// The engine operations the panel's controls call.
struct CollabPanelActions
{
    std::function<void(const CollabSession &session)> switchToSession;
    std::function<void()> confirmAndExecute;
    std::function<void(CollabPhase phase)> setPhase;
    std::function<void()> cancelAll;
    // For a collaboration the engine no longer works on.
    std::function<void()> resumeInterrupted;
    // Publishes the settings and saves them.
    std::function<void(const CommanderConfig &config)> setConfig;
    std::function<void(qint64 taskId)> retryTask;
    std::function<void(qint64 taskId)> forceCompleteTask;
    std::function<void(qint64 taskId)> skipTask;

    // Each started on the engine and left running: the engine owns its work.
    static CollabPanelActions of(CollabViewModel *engine);
};
