#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatRunState.h"
#include "Features/Chat/Models/PersistedInFlightRun.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class ChatViewModel;

// The in-flight run file and the take-up of its runs at launch: records
// older than a background run's lifetime are marked timed out in their chat,
// the others get their run rebuilt and reconciled.
class ChatInFlightRecovery : public QObject
{
    Q_OBJECT

public:
    explicit ChatInFlightRecovery(ChatViewModel &chat);

    void registerInFlightRun(const ChatRunState &run, const std::optional<QString> &agentEmoji);
    void recoverInFlightRunsOnLaunch();
    void rehydratePersistedRun(const PersistedInFlightRun &record);

private:
    QCoro::Task<> recoverInFlightRuns(QList<PersistedInFlightRun> stale, QList<PersistedInFlightRun> recoverable);
    void markEntryTimedOut(const PersistedInFlightRun &record);
    void recoverSingleInFlightRun(const PersistedInFlightRun &record);
    // The stored reply of the record; a lost one put back where it belongs.
    std::optional<ChatMessage> storedReply(const PersistedInFlightRun &record);
    std::optional<ChatMessage> recreateLostReply(const PersistedInFlightRun &record, QList<ChatMessage> &messages);
    // The message in the agent's live list, when the record's chat is the one open.
    void replaceInOpenChat(const PersistedInFlightRun &record, const ChatMessage &message);

    ChatViewModel &m_chat;
};
