#pragma once

#include "Features/Cron/Models/CronJobInfo.h"
#include "Features/Cron/Services/CronConversationOperations.h"

#include <QCoro/QCoroTask>
#include <QObject>

// The chats of the app's own that scheduled jobs send their runs into.
class CronConversations : public QObject
{
    Q_OBJECT

public:
    explicit CronConversations(CronConversationOperations operations, QObject *parent = nullptr);

    // Saves the own chat of a job the core took.
    void save(const QString &name, const QString &agentId, const QUuid &sessionId);
    // A kept chat's title; empty when there is none.
    QString title(const QUuid &sessionId) const;
    // Shows the job's own chat, made again when it was deleted, and fills it
    // from the gateway's history in the background.
    void open(const CronJobInfo &job);
    QCoro::Task<> hydrate(QUuid sessionId, QString agentId);

private:
    CronConversationOperations m_operations;
};
