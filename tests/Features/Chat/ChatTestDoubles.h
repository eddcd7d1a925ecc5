#pragma once

#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/ViewModels/ChatControllerLinks.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>

// A gateway whose answers the test scripts. An empty queue answers as a
// request that got no answer.
class ScriptedChatGateway : public ChatGatewayPort
{
public:
    bool connected = true;
    GatewayConnectionState state = GatewayConnectionState::connected();
    bool probeAllowed = true;
    QSet<QString> subscribers;
    std::deque<std::optional<GatewayChatRunStatusSnapshot>> statuses;
    std::deque<std::optional<GatewayChatRecoverySnapshot>> histories;
    std::deque<GatewayChatAbortResult> aborts;
    QStringList calls;
    int connectCalls = 0;
    std::function<void()> onAbort; // runs while the abort request is under way

    bool isConnected() const override { return connected; }
    GatewayConnectionState connectionState() const override { return state; }
    void connect() override { ++connectCalls; }

    QCoro::Task<GatewayChatAbortResult> abortChat(QString sessionKey, std::optional<QString> runId) override
    {
        calls << QStringLiteral("chat.abort %1 %2").arg(sessionKey, runId.value_or(QString()));
        if (onAbort)
            onAbort();
        co_return take(aborts, GatewayChatAbortResult::notRunning());
    }
    QCoro::Task<std::optional<GatewayChatRunStatusSnapshot>> fetchChatRunStatus(QString runId) override
    {
        calls << QStringLiteral("agent.wait %1").arg(runId);
        co_return take(statuses, std::optional<GatewayChatRunStatusSnapshot>());
    }
    QCoro::Task<std::optional<GatewayChatRecoverySnapshot>> fetchChatRecoverySnapshot(QString sessionKey) override
    {
        calls << QStringLiteral("chat.history %1").arg(sessionKey);
        co_return take(histories, std::optional<GatewayChatRecoverySnapshot>());
    }
    bool allowsChatSendProbe(std::optional<quint64>) const override { return probeAllowed; }
    bool hasEventSubscription(const QString &subscriberId) const override { return subscribers.contains(subscriberId); }
    void unsubscribe(const QString &subscriberId) override
    {
        subscribers.remove(subscriberId);
        calls << QStringLiteral("unsubscribe %1").arg(subscriberId);
    }

    int count(const QString &prefix) const
    {
        return int(std::count_if(calls.cbegin(), calls.cend(), [&](const QString &c) { return c.startsWith(prefix); }));
    }

private:
    template <typename T>
    static T take(std::deque<T> &queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// The dashboard as the chat core sees it: chats kept in memory.
class FakeDashboard : public ChatNavigationPort, public ChatSessionFiles, public ChatNotices
{
public:
    QString agent = QStringLiteral("main");
    QHash<QString, QUuid> openSessions;
    QHash<QUuid, QList<ChatMessage>> sessions;
    QHash<QUuid, int> touched;
    QStringList logLines;

    QString selectedAgentId() const override { return agent; }
    void setSelectedAgentId(const QString &agentId) override { agent = agentId; }
    std::optional<QUuid> selectedSessionId(const QString &agentId) const override
    {
        const auto it = openSessions.constFind(agentId);
        return it == openSessions.cend() ? std::nullopt : std::optional(*it);
    }
    std::optional<QList<ChatMessage>> loadSessionMessages(const QUuid &sessionId) override
    {
        const auto it = sessions.constFind(sessionId);
        return it == sessions.cend() ? std::nullopt : std::optional(*it);
    }
    void saveSessionMessages(const QUuid &sessionId, const QList<ChatMessage> &messages, bool touchUpdatedAt) override
    {
        sessions.insert(sessionId, messages);
        if (touchUpdatedAt)
            touched[sessionId] += 1;
    }
    void logChat(const QString &line) override { logLines << line; }
    void showErrorMessage(const QString &) override {}
    void showSuccessMessage(const QString &) override {}
    QString agentDisplayName(const QString &agentId) const override { return agentId.toUpper(); }
    std::optional<QUuid> ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &) override
    {
        return selectedSessionId(agentId);
    }
    QObject *collabViewModel() const override { return nullptr; }
    std::optional<QString> gatewaySessionId(const QUuid &) override { return std::nullopt; }
    void recordGatewaySessionId(const QString &, const QUuid &) override {}

    ChatControllerLinks links() { return {this, this, this, nullptr}; }
};
