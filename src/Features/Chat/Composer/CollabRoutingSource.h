#pragma once

#include "Features/Chat/Composer/ChatSubmissionRules.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What the chat reads of the collaboration engine and hands to it; the engine
// lives in a layer above the chat and is handed over as the navigation's
// collabViewModel().
class CollabRoutingSource
{
public:
    virtual ~CollabRoutingSource() = default;
    // The collaboration in hand; none while there is none.
    virtual std::optional<ChatSubmissionRules::CollabSnapshot> routingSnapshot() const = 0;
    // True while a collaboration is at work, with or without a session.
    virtual bool isRunning() const = 0;
    // A message typed to the commander during a run; the reply to show, or none.
    virtual QCoro::Task<std::optional<QString>> handleUserMessage(QString text) = 0;
};
