#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgent.h"
#include "Core/Command/AgentTurnRequest.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DesignSystemManager;

// Installs a catalogue agent that a plan asks for: the core adds it with its
// default model, the configuration names it, and its workspace gets the
// persona files of the catalogue entry.
namespace MarketplaceRecruiter {

inline constexpr double commandTimeoutSeconds = 30;

struct Request
{
    // The slug the commander named the agent by.
    QString agentId;
    // Handed to the design library when the design agent is recruited.
    std::optional<QString> taskContext;
    QString localeId;
    QList<MarketplaceAgent> catalogue;
    std::function<DesignSystemManager *()> designLibrary;
};

// True when the agent was installed already or is installed now. False when
// the catalogue has no such slug, or when the core did not really add it
// (no agent folder, or no entry in `agents.list`): then nothing is written,
// so its sub-tasks run on "main" rather than on a half-made agent.
QCoro::Task<bool> recruit(Request request, CoreCommandRunner runner);

// Whether `agents.list` of the core's configuration has the id.
bool isListedInConfig(const QString &agentId);

} // namespace MarketplaceRecruiter
