#pragma once

#include "Features/Chat/Models/ChatActivityEvent.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatRunState.h"
#include "Features/Chat/Models/ChatRunTerminalOutcome.h"
#include "Features/Chat/State/ChatRunCancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <optional>

class ChatViewModel;
struct GatewayHistoryMessageSnapshot;

// Ending a run, once: the final text and status of its reply, the terminal
// phase, and the release of everything the run held; the hard deadline of a
// background run; and the gateway's entry ids written onto a chat's messages.
class ChatRunFinisher : public QObject
{
    Q_OBJECT

public:
    explicit ChatRunFinisher(ChatViewModel &chat);

    void finishChatRun(const QUuid &messageId, const ChatRunTerminalOutcome &outcome,
                       const std::optional<QList<ChatActivityEvent>> &activityEvents);
    static QString terminalChatContent(const std::optional<QString> &draft, const QString &notice);
    void scheduleBackgroundRunHardDeadline(const QUuid &messageId);
    void applyGatewayIdentityBackfill(const QUuid &sessionId, const QString &agentId,
                                      const QList<GatewayHistoryMessageSnapshot> &history);
    // The run, while it is live and still bound to this lookup id and session key.
    std::optional<ChatRunState> sameLiveRun(const QUuid &messageId, const QString &lookupId,
                                            const QString &sessionKey) const;

private:
    QCoro::Task<> expireBackgroundChatRun(QUuid messageId, ChatRunCancellationToken token);
    // The reply of a chat that is not loaded, changed in its session file.
    void updatePersistedChatRunMessage(const ChatRunState &run, const QString &content, ChatMessage::TaskStatus status,
                                       const QList<ChatActivityEvent> &activityEvents);
    void releaseRun(const QUuid &messageId);

    ChatViewModel &m_chat;
    QSet<QUuid> m_finishing; // a run being finished cannot be finished again from inside
};
