#pragma once

#include "Features/Chat/Models/ChatRunState.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>

class ChatRuntimeState;
class ChatTimelineListModel;
class TaskActivityState;

// Keeps a timeline model showing one agent's chat. A streamed delta, a
// replaced or appended message and a run change each reach the model as a
// change of one row; a new list for the agent is synced; choosing another
// agent builds the timeline once, in one reset.
class ChatTimelineFeed : public QObject
{
    Q_OBJECT

public:
    ChatTimelineFeed(ChatRuntimeState *runtime, TaskActivityState *tasks, ChatTimelineListModel *model,
                     QObject *parent = nullptr);

    QString agentId() const { return m_agentId; }
    void setAgentId(const QString &agentId);
    // How many of the newest messages show; a change brings the rows to it.
    void setTailLimit(std::optional<qsizetype> limit);

private:
    QHash<QUuid, ChatRunPresentationState> runStates() const;
    void syncMessages(const QString &agentId);
    void replaceMessage(const QString &agentId, qsizetype index);
    void appendMessage(const QString &agentId);
    void applyStreamState(const QUuid &messageId);

    QPointer<ChatRuntimeState> m_runtime;
    QPointer<TaskActivityState> m_tasks;
    QPointer<ChatTimelineListModel> m_model;
    QString m_agentId;
};
