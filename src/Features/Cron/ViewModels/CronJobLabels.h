#pragma once

#include "Features/Cron/Models/CronJobInfo.h"

#include <QString>
#include <QUuid>

#include <functional>

// What a job row shows for its agent and session target: the agent's name
// and the title of the job's own chat, or the target's name in words,
// never the ids the core keeps.
struct CronJobLabels
{
    std::function<QString(const QString &agentId)> agentName;
    std::function<QString(const QUuid &sessionId)> conversationTitle;

    // The agent's name, its id when nobody knows it; empty for no agent.
    QString agentText(const CronJobInfo &job) const;
    // A job's own chat by its title ("own conversation" when the chat is not
    // kept), "isolated" and "main" in words, any other target as the core wrote it.
    QString targetText(const CronJobInfo &job) const;
};
