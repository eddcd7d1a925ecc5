#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Core/Gateway/GatewayClient.h"
#include "Core/Gateway/GatewayConnectionState.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/Services/GatewayClientChatPort.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRunClock.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

template <typename T>
T *adopt(T *object, QObject *owner)
{
    if (!object)
        return new T(owner);
    if (!object->parent())
        object->setParent(owner);
    return object;
}

} // namespace

ChatViewModel::ChatViewModel(const ChatControllerLinks &links, ChatRuntimeState *runtimeState,
                             TaskActivityState *taskState, ChatRunLifecycleCoordinator *coordinator,
                             InFlightRunStore *inFlightRuns, QObject *parent)
    : QObject(parent)
    , m_runtimeState(adopt(runtimeState, this))
    , m_taskState(adopt(taskState, this))
    , m_coordinator(adopt(coordinator, this))
    , m_inFlightRuns(adopt(inFlightRuns, this))
    , m_navigation(links.navigation)
    , m_sessionFiles(links.sessionFiles)
    , m_notices(links.notices)
    , m_composer(adopt(links.composer, this))
{
    Q_ASSERT(m_navigation && m_sessionFiles && m_notices);
}

ChatViewModel::~ChatViewModel() = default;

void ChatViewModel::setInjectedGateway(GatewayClient *client)
{
    m_injectedGateway = client;
    m_gateway = std::make_shared<GatewayClientChatPort>(client);
}

GatewayClient *ChatViewModel::injectedGateway() const
{
    return m_injectedGateway;
}

void ChatViewModel::handleGatewayConnectionState(const GatewayConnectionState &state)
{
    using Kind = GatewayConnectionState::Kind;
    switch (state.kind) {
    case Kind::connecting:
        return;
    case Kind::reconnecting:
        m_taskState->applyRunEventToActiveRuns(ChatRunEvent::transportReconnecting(state.attempt, state.maxAttempts));
        return;
    case Kind::recoveryExhausted:
        m_taskState->applyRunEventToActiveRuns(ChatRunEvent::recoveryExhausted(state.attempt));
        return;
    case Kind::disconnected:
        if (!m_taskState->inflightSessionIds().isEmpty())
            m_taskState->applyRunEventToActiveRuns(ChatRunEvent::recoveryExhausted(0));
        return;
    case Kind::connected:
        break;
    }

    m_taskState->applyRunEventToActiveRuns(ChatRunEvent::of(ChatRunEvent::Case::transportReconnected));
    // A turn still subscribed settles the reconnection in its own event loop;
    // the others (restored at launch, their stream gone) need reconciling.
    QList<QUuid> orphaned;
    for (const ChatRunState &run : m_taskState->runsByMessageId()) {
        if (run.phase.isTerminal() || run.executionKind != ChatRunExecutionKind::conversation)
            continue;
        if (!m_gateway || !m_gateway->hasEventSubscription(ChatMessage::uuidText(run.identity.messageId)))
            orphaned.append(run.identity.messageId);
    }
    for (const QUuid &messageId : orphaned)
        scheduleChatRunReconciliation(messageId);
}

void ChatViewModel::recomputeIsSendingMessage()
{
    const auto sessionId = m_navigation->selectedSessionId(m_navigation->selectedAgentId());
    const bool sending = sessionId && m_taskState->hasForegroundTask(*sessionId);
    // Observers hear every recomputation, also when the flag stays.
    if (m_taskState->isSendingMessage() == sending)
        Q_EMIT m_taskState->isSendingMessageChanged();
    else
        m_taskState->setIsSendingMessage(sending);
}

void ChatViewModel::clearTaskTracking(const QUuid &messageId)
{
    m_coordinator->finish(messageId);
    m_runtimeState->removeActiveStreamState(messageId);
    m_taskState->removeRun(messageId);
    recomputeIsSendingMessage();
}

std::optional<int> ChatViewModel::autoBackgroundAfterSeconds()
{
    const QVariant stored = QSettings().value(QLatin1String(autoBackgroundKey));
    if (!stored.isValid())
        return std::nullopt;
    bool ok = false;
    const int seconds = stored.toInt(&ok);
    if (!ok || seconds < 1)
        return std::nullopt;
    return seconds;
}

void ChatViewModel::scheduleAutomaticBackground(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    const auto seconds = autoBackgroundAfterSeconds();
    if (!run || !seconds) {
        m_coordinator->scheduleAutomaticBackground(messageId, std::nullopt, {});
        return;
    }
    QPointer<ChatViewModel> self(this);
    m_coordinator->scheduleAutomaticBackground(messageId, run->startedAt.addSecs(*seconds), [self, messageId] {
        if (self)
            self->moveTaskToBackground(messageId);
    });
}

void ChatViewModel::retryChatConnection(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    if (!run)
        return;
    if (run->phase.kind == ChatRunPhase::Case::connectionLost) {
        if (m_taskState->requestTransportRecoveryRetry() > 0 && m_gateway)
            m_gateway->connect();
    } else if (run->phase.kind == ChatRunPhase::Case::recoveryUnavailable) {
        if (m_taskState->requestRunReconciliationRetry(messageId))
            scheduleChatRunReconciliation(messageId);
    }
}

void ChatViewModel::retryChatConnection(const QString &messageId)
{
    retryChatConnection(QUuid::fromString(messageId));
}

std::optional<ChatMessage> ChatViewModel::findMessage(const QUuid &messageId) const
{
    const auto messageIn = [&messageId](const QList<ChatMessage> &messages) -> std::optional<ChatMessage> {
        const qsizetype index = ChatMessage::indexOf(messages, messageId);
        return index >= 0 ? std::optional(messages[index]) : std::nullopt;
    };
    for (const auto &messages : m_runtimeState->chatMessagesByAgent()) {
        if (auto message = messageIn(messages))
            return message;
    }
    const auto run = m_taskState->run(messageId);
    if (!run)
        return std::nullopt;
    return messageIn(m_runtimeState->chatMessagesByInactiveSession().value(run->identity.sessionId));
}

void ChatViewModel::updateActiveStreamState(const QUuid &messageId, const QString &visibleDraftText,
                                            const QList<ChatActivityEvent> &activityEvents)
{
    m_runtimeState->updateActiveStreamState(messageId, visibleDraftText, activityEvents);
}

QString ChatViewModel::selectedAgentId() const
{
    return m_navigation->selectedAgentId();
}

void ChatViewModel::setSelectedAgentId(const QString &agentId)
{
    m_navigation->setSelectedAgentId(agentId);
}

QObject *ChatViewModel::collabViewModel() const
{
    return m_navigation->collabViewModel();
}

void ChatViewModel::setIsSendingMessage(bool value)
{
    m_taskState->setIsSendingMessage(value);
}

const QHash<QString, QList<ChatMessage>> &ChatViewModel::chatMessagesByAgent() const
{
    return m_runtimeState->chatMessagesByAgent();
}

void ChatViewModel::setChatMessagesByAgent(const QHash<QString, QList<ChatMessage>> &value)
{
    m_runtimeState->setChatMessagesByAgent(value);
}

QList<ChatMessage> ChatViewModel::chatMessages() const
{
    return m_runtimeState->messages(selectedAgentId());
}

void ChatViewModel::setChatMessages(const QList<ChatMessage> &messages)
{
    m_runtimeState->setMessages(selectedAgentId(), messages);
}

QHash<QString, QString> ChatViewModel::appliedSessionModels() const
{
    return m_composer->appliedSessionModels;
}

void ChatViewModel::setAppliedSessionModels(const QHash<QString, QString> &value)
{
    m_composer->appliedSessionModels = value;
}

QHash<QString, ThinkingEffort> ChatViewModel::appliedSessionThinking() const
{
    return m_composer->appliedSessionThinking;
}

void ChatViewModel::setAppliedSessionThinking(const QHash<QString, ThinkingEffort> &value)
{
    m_composer->appliedSessionThinking = value;
}

QString ChatViewModel::activeComposerModel() const
{
    return m_composer->activeComposerModel();
}

ThinkingEffort ChatViewModel::activeComposerEffort() const
{
    return m_composer->activeComposerEffort();
}

void ChatViewModel::setActiveComposerEffort(ThinkingEffort effort)
{
    m_composer->setActiveComposerEffort(effort);
}

std::optional<QUuid> ChatViewModel::ensureActiveSessionId(const QString &agentId,
                                                          const QList<ChatMessage> &seedMessages)
{
    return m_navigation->ensureActiveSessionId(agentId, seedMessages);
}

void ChatViewModel::logChat(const QString &line) const
{
    m_notices->logChat(line);
}

void ChatViewModel::showErrorMessage(const QString &message) const
{
    m_notices->showErrorMessage(message);
}

void ChatViewModel::showSuccessMessage(const QString &message) const
{
    m_notices->showSuccessMessage(message);
}

QString ChatViewModel::notice(const char *englishText)
{
    return QCoreApplication::translate("ChatViewModel", englishText);
}

QString ChatViewModel::localizedText(const QString &key) const
{
    return m_notices->localizedText(key);
}

QDateTime ChatViewModel::now() const
{
    return m_coordinator->clock().now();
}

QCoro::Task<bool> ChatViewModel::sleep(double seconds, const ChatRunCancellationToken &token)
{
    return m_coordinator->sleep(seconds, token);
}
