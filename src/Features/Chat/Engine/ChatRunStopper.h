#pragma once

#include "Features/Chat/State/ChatRunCancellation.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QUuid>

// Stopping a run: at once while it is preparing, else the abort on the
// gateway, the short wait for its aborted event and the cancelled finish;
// then the rewind of the core transcript past the stopped turn.
class ChatRunStopper : public QObject
{
    Q_OBJECT

public:
    explicit ChatRunStopper(ChatViewModel &chat);

    void setStoppedRunIsolator(ChatViewModel::StoppedRunIsolator isolator) { m_stoppedRunIsolator = std::move(isolator); }

    void cancelChat(const QUuid &messageId);
    void finishCancelledChatRun(const QUuid &messageId);
    // True once the stop of the reply is over and its run has ended.
    QCoro::Task<bool> awaitStopIsolation(QUuid messageId);

private:
    QCoro::Task<> attemptBackendCancellation(QUuid messageId, ChatRunCancellationToken token);
    QCoro::Task<> waitForAbortedStreamEvent(QUuid messageId, ChatRunCancellationToken token);
    QCoro::Task<> isolateStoppedRunTranscript(QUuid messageId, QString sessionKey, QString idempotencyKey);

    ChatViewModel &m_chat;
    ChatViewModel::StoppedRunIsolator m_stoppedRunIsolator;
    // Stops whose transcript rewind is still on its worker, by reply id.
    QHash<QUuid, int> m_pendingIsolations;
};
