/*
 * Stands in for what surrounds the chat core: the gateway, a collaboration and the dashboard.
 * Tests fill public fields and queues beforehand, the chat core calls the overridden methods, and
 * the calls and saved data are read back from the same objects. The gateway logs a request before
 * it answers, and its hooks let a test act in the middle of an abort or a send. The dashboard
 * implements three interfaces over shared hashes, so what one writes the others see.
 */
#pragma once

#include "Core/Gateway/GatewayChatEventHub.h"
#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Composer/CollabRoutingSource.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/ViewModels/ChatControllerLinks.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTimer>

#include <deque>
#include <functional>

// A gateway whose answers the test scripts. An empty queue answers as a
// request that got no answer.
class ScriptedChatGateway : public ChatGatewayPort
{
public:
    // connected, state and epoch are independent, so playing a lost connection means changing each
    // one the code under test asks about. connect() only counts and changes none of them.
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

    // The turn's requests: answers taken in order, each send able to run a
    // step (a stop, events) while it is under way.
    std::optional<GatewayConnectError> connectError;
    std::optional<quint64> epoch = 7;
    std::deque<bool> modelPatches;
    std::deque<bool> thinkingPatches;
    std::deque<GatewayChatSendResult> sends;
    std::function<void(int sendIndex)> onSend;
    QList<std::optional<QString>> sentThinking;
    QList<GatewayChatSendMode> sentModes;
    QStringList sentMessages;
    // The streams given out by subscribeToEvents come from this hub, so it is the place where a
    // test feeds in events.
    std::shared_ptr<GatewayChatEventHub> hub = GatewayChatEventHub::create();

    bool isConnected() const override { return connected; }
    GatewayConnectionState connectionState() const override { return state; }
    void connect() override { ++connectCalls; }

    // The request is logged first, then onAbort runs, and the answer is taken last, so the hook
    // can still queue the result for its own request.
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
        hub->unsubscribe(subscriberId);
        calls << QStringLiteral("unsubscribe %1").arg(subscriberId);
    }

    std::optional<GatewayConnectError> lastConnectError() const override { return connectError; }
    std::optional<quint64> capturedProcessEpoch() const override { return epoch; }
    QCoro::Task<bool> patchSessionModel(QString sessionKey, QString model) override
    {
        calls << QStringLiteral("sessions.patch %1 model=%2").arg(sessionKey, model);
        co_return take(modelPatches, true);
    }
    QCoro::Task<bool> patchSessionThinkingLevel(QString sessionKey, std::optional<QString> level) override
    {
        // A missing level is logged as the word null, so a test can tell a cleared level from a
        // set one.
        calls << QStringLiteral("sessions.patch %1 thinkingLevel=%2").arg(sessionKey, level.value_or("null"));
        co_return take(thinkingPatches, true);
    }
    // The log line carries only the session and idempotency keys. Message, thinking and mode go
    // into three lists that grow together, so index n in each belongs to the same send. The JSON
    // array is ignored.
    QCoro::Task<GatewayChatSendResult> chatSend(QString sessionKey, QString message, QString idempotencyKey,
                                                QJsonArray, std::optional<QString> thinking,
                                                GatewayChatSendMode mode) override
    {
        calls << QStringLiteral("chat.send %1 %2").arg(sessionKey, idempotencyKey);
        sentMessages << message;
        sentThinking << thinking;
        sentModes << mode;
        // The size is read after the append, so the first send passes index 0. As with an abort,
        // the answer is taken afterwards and the hook may queue it.
        if (onSend)
            onSend(int(sentModes.size()) - 1);
        co_return take(sends, GatewayChatSendResult::deliveryUnconfirmed(idempotencyKey));
    }
    std::shared_ptr<GatewayChatEventStream> subscribeToEvents(const QString &subscriberId, const QString &runId,
                                                              const QString &sessionKey) override
    {
        subscribers.insert(subscriberId);
        calls << QStringLiteral("subscribe %1 %2").arg(subscriberId, runId);
        return hub->stream(subscriberId, runId, sessionKey);
    }
    void bindEventSubscription(const QString &subscriberId, const QString &runId, const QString &sessionKey) override
    {
        // Binding does not add to subscribers, so an id that never subscribed still reports no
        // subscription.
        calls << QStringLiteral("bind %1 %2").arg(subscriberId, runId);
        hub->bindRun(subscriberId, runId, sessionKey);
    }

    // Matches from the start of the line, so counting "subscribe" leaves out "unsubscribe", and
    // "chat.send" counts the sends of all sessions.
    int count(const QString &prefix) const
    {
        return int(std::count_if(calls.cbegin(), calls.cend(), [&](const QString &c) { return c.startsWith(prefix); }));
    }

private:
    // Takes from the front, so answers come in the order queued. T is deduced from both arguments
    // and must agree, which is why callers pass an empty optional of the full type instead of
    // nullopt.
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

// A collaboration whose commander answers with the scripted reply after one
// turn of the event loop.
class FakeCollaboration : public QObject, public CollabRoutingSource
{
public:
    bool running = true;
    std::optional<QString> reply;
    QStringList handed;

    std::optional<ChatSubmissionRules::CollabSnapshot> routingSnapshot() const override { return std::nullopt; }
    bool isRunning() const override { return running; }
    QCoro::Task<std::optional<QString>> handleUserMessage(QString text) override
    {
        handed << text;
        // Suspends even with no delay, so the caller goes back to the event loop. reply is read
        // after that and may be set while the call waits.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return reply;
    }
};

// The dashboard as the chat core sees it: chats kept in memory.
class FakeDashboard : public ChatNavigationPort, public ChatSessionFiles, public ChatNotices
{
public:
    QString agent = QStringLiteral("main");
    // Says which chat each agent has open, while sessions holds what the chats contain. An id can
    // be here and not there, and loading it then gives nullopt, not an empty list.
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
        // Replaces the whole stored list. touched counts just the saves that ask for a new update
        // time, so a test can tell the two kinds apart.
        sessions.insert(sessionId, messages);
        if (touchUpdatedAt)
            touched[sessionId] += 1;
    }
    void logChat(const QString &line) override { logLines << line; }
    void showErrorMessage(const QString &message) override { errors << message; }
    void showSuccessMessage(const QString &message) override { successes << message; }
    // Upper case makes the name differ from the id, "main" becoming "MAIN", so a mix-up of the two
    // shows in a test.
    QString agentDisplayName(const QString &agentId) const override { return agentId.toUpper(); }
    // Opens a chat for an agent that has none, unless createsSessions is false; then the answer is
    // nullopt. The new id goes into openSessions only, without stored messages.
    std::optional<QUuid> ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &) override
    {
        if (!openSessions.contains(agentId) && createsSessions)
            openSessions.insert(agentId, QUuid::createUuid());
        return selectedSessionId(agentId);
    }
    CollabRoutingSource *collabViewModel() const override { return collab; }
    std::optional<QString> gatewaySessionId(const QUuid &sessionId) override { return gatewayIds.value(sessionId); }
    void recordGatewaySessionId(const QString &id, const QUuid &sessionId) override { gatewayIds.insert(sessionId, id); }

    // The turn's context.
    QHash<QUuid, ChatSessionEntry> entries;
    // The project each agent's chat works in, as the navigation decides it.
    QHash<QString, std::optional<QString>> openChatProjects;
    QHash<QString, ChatProjectRecord> projects;
    QHash<QUuid, std::optional<QString>> gatewayIds;
    QList<QList<ChatTranscriptTurn>> preparedTurns;
    QStringList errors;
    QStringList successes;
    // Chats made by ensureActiveSessionId, when the agent had none open.
    bool createsSessions = true;
    CollabRoutingSource *collab = nullptr;

    QCoro::Task<> waitUntilLoaded(QUuid) override { co_return; }
    QCoro::Task<std::optional<QString>> prepareTranscriptForSend(QString, QList<ChatTranscriptTurn> priorTurns,
                                                                 std::optional<QString>) override
    {
        // Keeps the earlier turns of each call as one entry, so a test can check what history was
        // offered for a send.
        preparedTurns << priorTurns;
        co_return std::nullopt;
    }
    std::optional<ChatSessionEntry> sessionEntry(const QUuid &sessionId) const override
    {
        const auto it = entries.constFind(sessionId);
        return it == entries.cend() ? std::nullopt : std::optional(*it);
    }
    std::optional<QString> openChatProjectId(const QString &agentId) const override
    {
        return openChatProjects.value(agentId);
    }
    std::optional<ChatProjectRecord> project(const QString &projectId) const override
    {
        const auto it = projects.constFind(projectId);
        return it == projects.cend() ? std::nullopt : std::optional(*it);
    }
    // Returns the key itself, so tests can check texts by key and do not depend on a translation.
    QString localizedText(const QString &key) override { return key; }

    // One object fills three of the links, and the fourth is null. They are plain pointers, so the
    // dashboard has to outlive whatever receives them.
    ChatControllerLinks links() { return {this, this, this, nullptr}; }
};
