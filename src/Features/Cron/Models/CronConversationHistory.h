#pragma once

#include "Core/Gateway/GatewayChatRecoverySnapshot.h"
#include "Features/Chat/Models/ChatMessage.h"

#include <QList>
#include <QString>

// Which of the gateway's replies a job's own chat takes over.
class CronConversationHistory
{
public:
    // The snapshot's replies, trimmed, as completed assistant messages of the
    // agent, leaving out empty ones and any whose text the chat already has.
    // Equal texts within the snapshot all stay.
    static QList<ChatMessage> repliesToAppend(const QList<ChatMessage> &existing,
                                              const QList<GatewayAssistantMessageSnapshot> &replies,
                                              const QString &agentId);
};
