#pragma once

#include "Features/Chat/Models/ChatActivityEvent.h"
#include "Features/Chat/Models/ThinkingEffort.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

class GatewayChatEventStream;

// Everything one user turn keeps from its start to the end of its run. The
// ids are fixed at the start; the later fields belong to the send and the
// event loop of the same turn.
struct ChatTurn
{
    // Fixed at the turn start.
    QString agentId;
    QUuid sessionId;
    QString sessionKey;
    QString idempotencyKey; // upper-case UUID, carried by both messages and the run
    QUuid replyMessageId;
    QString subscriberId; // the reply id as upper-case UUID text
    QString text;
    QList<QUrl> attachments;

    // Prepared before the send.
    QString outgoingMessage;
    QJsonArray inlineAttachments;
    QString modelOverride;
    ThinkingEffort effort = ThinkingEffort::auto_;
    std::shared_ptr<GatewayChatEventStream> events;

    // The send and the event loop.
    QString currentRunId;
    std::optional<QString> lastThinkingValue;
    QElapsedTimer sendStarted;
    QElapsedTimer outcomeAt;
    bool firstEventLogged = false;
    QString accumulatedText;
    bool sawDelta = false;
    QString committedWorkingText;
    QList<ChatActivityEvent> activityEvents;
    QSet<QString> seenActivityKeys;
    std::optional<QElapsedTimer> lastVisibleUpdate;
    bool firstActivityLogged = false;
    int sendAttempts = 1;
    // The run completed with the final reply of this turn's own event loop.
    bool completed = false;
};
