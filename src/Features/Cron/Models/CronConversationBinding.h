#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The session targets that name a chat of the app's own: "session:agent:",
// the agent id, ":" and the chat's UUID (the "session:" prefix optional).
class CronConversationBinding
{
public:
    struct Conversation
    {
        QString agentId;
        QUuid sessionId;

        friend bool operator==(const Conversation &, const Conversation &) = default;
    };

    // Present only for a dedicated conversation; the core's own words give nothing.
    static std::optional<Conversation> parse(const QString &sessionTarget);
    // The agent id trimmed and lower-cased ("main" when empty), the UUID lower-cased.
    static QString dedicatedTarget(const QString &agentId, const QUuid &sessionId);
};
