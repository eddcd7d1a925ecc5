#pragma once

#include "Core/Command/CoreCommandOperations.h"
#include "Features/Cron/Models/CronJobInfo.h"
#include "Shared/Models/AgentOption.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

// What the scheduled-jobs page runs through its host: the core's command
// lines, the chats jobs send their runs into, the agent list, and the
// window's busy mark and notices.
struct CronPageOperations
{
    // Runs core command lines and shows their notices.
    CoreCommandOperations core;
    // Saves the chat of the app's own that a new job sends its runs into.
    std::function<void(const QString &name, const QString &agentId, const QUuid &sessionId)> saveConversation;
    // What a person reads for a job's agent and its chat: the agent's name,
    // the chat's title (empty when no such chat is kept).
    std::function<QString(const QString &agentId)> agentName;
    std::function<QString(const QUuid &sessionId)> conversationTitle;
    // Shows the job's own chat.
    std::function<void(const CronJobInfo &job)> openConversation;
    // The agents a job may run as, freshly loaded.
    std::function<QList<AgentOption>()> loadAgents;
    std::function<void(bool busy)> setBusy;
};
