/*
 * Carries a user message from its text to the end of its run. A message for a running
 * collaboration is handed over; otherwise the question and a loading reply are added to the chat,
 * the run is registered, and the turn goes to the image review batch or through transcript
 * preparation, sending and the event loop. The shared turn is filled step by step, and later steps
 * rely on it: the session id leads to the session key, the reply's id to the subscriber id and the
 * run's identity. This object may be destroyed during a wait, so members are used afterwards only
 * once the guard pointer has been checked.
 */
#include "Features/Chat/Engine/ChatTurnRunner.h"

#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Attachments/Services/ImageReviewBatchStore.h"
#include "Features/Chat/ChatLog.h"
#include "Features/Chat/Composer/ChatSubmissionRules.h"
#include "Features/Chat/Composer/CollabRoutingSource.h"
#include "Features/Chat/Engine/ChatTurnEventLoop.h"
#include "Features/Chat/Engine/ChatTurnSender.h"
#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/Services/LocalImageReviewBatchRunner.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Platform/PhaseLog.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>

namespace {

// With code "AUTH", detail "expired" and message "Log in again" the second line reads "[AUTH
// (expired)] Log in again"; without a detail it is "[AUTH] Log in again".
QString notConnectedText(const std::optional<GatewayConnectError> &error)
{
    QString text = ChatViewModel::notice("Gateway is not connected. Please check the service status.");
    if (!error)
        return text;
    text += QStringLiteral("\n[") + error->code;
    if (error->detailCode)
        text += QStringLiteral(" (") + *error->detailCode + u')';
    return text + QStringLiteral("] ") + error->message;
}

// The running collaboration a commander message goes to instead of the core.
CollabRoutingSource *collaborationTakingOver(CollabRoutingSource *source, const QString &agentId, const QString &text)
{
    // Text starting with a slash takes the normal path even while a collaboration is running.
    if (!source || !source->isRunning() || agentId != QLatin1String(ChatSubmissionRules::commanderAgentId)
        || text.startsWith(u'/'))
        return nullptr;
    return source;
}

} // namespace

ChatTurnRunner::ChatTurnRunner(ChatViewModel &chat, ChatTurnSender &sender, ChatTurnEventLoop &eventLoop)
    : QObject(&chat)
    , m_chat(chat)
    , m_sender(sender)
    , m_eventLoop(eventLoop)
{
}

// Runs the command as an ordinary turn and clears the chat only after a visible reply completed
// it, so a reset that failed or was aborted leaves the messages in place.
QCoro::Task<bool> ChatTurnRunner::sendResetCommand(QString command)
{
    QPointer<ChatTurnRunner> self(this);
    auto running = runTurn(std::move(command), {});
    const std::shared_ptr<ChatTurn> turn = co_await std::move(running);
    if (!self || !turn || !turn->completed)
        co_return false;
    // The user may have moved on to another chat while the reset ran.
    if (m_chat.selectedAgentId() != turn->agentId
        || m_chat.navigation()->selectedSessionId(turn->agentId) != turn->sessionId)
        co_return false;
    // Acts on the current selection and not on the turn, which is why the selection has just been
    // compared with the turn's agent and session.
    m_chat.clearChat();
    co_return true;
}

QCoro::Task<> ChatTurnRunner::handOffToCollaboration(QString text)
{
    QPointer<ChatTurnRunner> self(this);
    CollabRoutingSource *source = m_chat.collabViewModel();
    if (!source)
        co_return;
    const QString agentId = QString::fromLatin1(ChatSubmissionRules::commanderAgentId);
    ChatRuntimeState *runtime = m_chat.runtimeState();
    runtime->appendMessage(agentId, ChatSubmissionRules::commanderMessage(ChatMessage::ChatRole::user, text, m_chat.now()));
    // Set by hand because this path registers no run from which the sending state could be worked
    // out.
    m_chat.setIsSendingMessage(true);
    auto handling = source->handleUserMessage(text);
    const std::optional<QString> reply = co_await std::move(handling);
    if (!self)
        co_return;
    // A missing reply becomes a notice, so the question does not stand in the chat without an
    // answer.
    const QString content = reply.value_or(ChatViewModel::notice("No response from AI."));
    runtime->appendMessage(agentId,
                           ChatSubmissionRules::commanderMessage(ChatMessage::ChatRole::assistant, content, m_chat.now()));
    m_chat.setIsSendingMessage(false);
}

QCoro::Task<std::shared_ptr<ChatTurn>> ChatTurnRunner::runTurn(QString text, QList<QUrl> attachments)
{
    QPointer<ChatTurnRunner> self(this);
    auto turn = std::make_shared<ChatTurn>();
    if (collaborationTakingOver(m_chat.collabViewModel(), m_chat.selectedAgentId(), text)) {
        auto handing = handOffToCollaboration(std::move(text));
        co_await std::move(handing);
        co_return turn;
    }
    beginTurn(*turn, text, attachments);
    // Decided after beginTurn, because the test needs the agent id, including the fallback one.
    const bool imageReviewBatch = m_chat.localImageReviewBatchRunner()
        && ImageReviewBatchStore::isImageReviewBatchCandidate(attachments, text, turn->agentId);

    const ChatMessage asked = question(*turn);
    // The session is ensured with the list as it will look with the question in it; appendQuestion
    // adds the same message, with the same id, to the chat later.
    const auto sessionId =
        m_chat.ensureActiveSessionId(turn->agentId, m_chat.runtimeState()->messages(turn->agentId) << asked);
    // Without a session nothing has been appended and no run registered, so there is nothing to
    // undo.
    if (!sessionId)
        co_return turn;
    turn->sessionId = *sessionId;
    // A chat still being read would replace the list the turn appends to.
    auto loading = m_chat.sessionFiles()->waitUntilLoaded(turn->sessionId);
    co_await std::move(loading);
    if (!self)
        co_return turn;

    SendContext context = appendQuestion(*turn, asked);
    // The reply is appended while the arguments are evaluated, so replyMessageId is set before
    // registerRun uses it as the run's identity.
    registerRun(*turn, appendReply(*turn), imageReviewBatch);
    // A zero wait hands control back to the Qt event loop once, so pending work such as painting
    // the new messages can run before the sending starts.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return turn;

    auto dispatching = dispatchTurn(turn, std::move(context), imageReviewBatch);
    co_await std::move(dispatching);
    co_return turn;
}

QCoro::Task<> ChatTurnRunner::dispatchTurn(std::shared_ptr<ChatTurn> turn, SendContext context, bool imageReviewBatch)
{
    ChatGatewayPort *gateway = m_chat.gateway();
    // Checked only now, when the question and the loading reply are in the chat, so the failure
    // has a reply to appear in.
    if (!gateway || !gateway->isConnected()) {
        m_sender.failTurn(*turn, notConnectedText(gateway ? gateway->lastConnectError() : std::nullopt));
        co_return;
    }
    // The batch runner takes over the whole turn: no transcript is prepared, no events are
    // subscribed to and no message is sent from here.
    if (imageReviewBatch) {
        std::shared_ptr<LocalImageReviewBatchRunner> runner = m_chat.localImageReviewBatchRunner();
        auto batch = runner->runLocalImageReviewBatch(turn->text, turn->attachments, turn->replyMessageId,
                                                      turn->agentId, std::nullopt);
        co_await std::move(batch);
        co_return;
    }
    QPointer<ChatTurnRunner> self(this);
    auto preparing = prepareSend(turn, std::move(context));
    const bool prepared = co_await std::move(preparing);
    if (!self || !prepared)
        co_return;
    auto rest = continueTurn(turn);
    co_await std::move(rest);
}

void ChatTurnRunner::beginTurn(ChatTurn &turn, const QString &text, const QList<QUrl> &attachments)
{
    turn.text = text;
    turn.attachments = attachments;
    // This one key marks the question, the reply, the run's binding and the event subscription as
    // parts of the same turn.
    turn.idempotencyKey = ChatMessage::uuidText(QUuid::createUuid());
    turn.agentId = m_chat.selectedAgentId();
    if (!turn.agentId.isEmpty())
        return;
    qCInfo(turnLog()).noquote() << "[Chat] sendChatMessage: selectedAgentId is EMPTY — falling back to 'main'";
    turn.agentId = QStringLiteral("main");
    // The fallback is also made the selection, so the chat on view and the turn name the same
    // agent.
    m_chat.setSelectedAgentId(turn.agentId);
}

ChatMessage ChatTurnRunner::question(const ChatTurn &turn) const
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessage::ChatRole::user;
    message.content = turn.text;
    message.attachments = turn.attachments;
    message.taskStatus = ChatMessage::TaskStatus::completed;
    message.timestamp = m_chat.now();
    message.idempotencyKey = turn.idempotencyKey;
    return message;
}

ChatTurnRunner::SendContext ChatTurnRunner::appendQuestion(ChatTurn &turn, const ChatMessage &question)
{
    ChatRuntimeState *runtime = m_chat.runtimeState();
    // Taken before the question is appended: the prior turns must not contain it, since it goes
    // out separately as the outgoing message.
    const QList<ChatMessage> earlier = runtime->messages(turn.agentId);
    runtime->appendMessage(turn.agentId, question);
    m_chat.logChat(QStringLiteral("USER_MSG: agent=%1, totalMsgs=%2")
                       .arg(turn.agentId)
                       .arg(runtime->messages(turn.agentId).size()));

    // Needs the session id that runTurn has put into the turn.
    turn.sessionKey = m_chat.sessionKeyForAgent(turn.agentId, turn.sessionId);
    return {ChatSessionKeys::transcriptLocalTurns(earlier), m_chat.sessionFiles()->gatewaySessionId(turn.sessionId),
            m_chat.activeProject(turn.agentId)};
}

QDateTime ChatTurnRunner::appendReply(ChatTurn &turn)
{
    ChatMessage reply;
    reply.id = QUuid::createUuid();
    reply.role = ChatMessage::ChatRole::assistant;
    reply.agentId = turn.agentId;
    reply.taskStatus = ChatMessage::TaskStatus::loading;
    reply.timestamp = m_chat.now();
    reply.idempotencyKey = turn.idempotencyKey;
    ChatRuntimeState *runtime = m_chat.runtimeState();
    runtime->appendMessage(turn.agentId, reply);
    turn.replyMessageId = reply.id;
    turn.subscriberId = ChatMessage::uuidText(reply.id);
    // The gateway's run id is not known yet, so the key stands in for it until an event or an
    // acknowledged probe brings the real one.
    turn.currentRunId = turn.idempotencyKey;
    m_chat.logChat(QStringLiteral("ASSISTANT_MSG: agent=%1, msgId=%2, totalMsgs=%3")
                       .arg(turn.agentId, turn.subscriberId.left(8))
                       .arg(runtime->messages(turn.agentId).size()));
    // The run takes its start time from here, so it equals the timestamp of the reply.
    return *reply.timestamp;
}

void ChatTurnRunner::registerRun(const ChatTurn &turn, const QDateTime &startedAt, bool imageReviewBatch)
{
    ChatGatewayPort *gateway = m_chat.gateway();
    ChatRunState run;
    run.identity = {turn.replyMessageId, turn.agentId, turn.sessionId};
    run.startedAt = startedAt;
    run.executionKind = imageReviewBatch ? ChatRunExecutionKind::localImageReviewBatch
                                         : ChatRunExecutionKind::conversation;
    // The missing run id marks the run as unbound. The epoch is captured now so that, after a
    // reconnection, the gateway can judge whether a probe for this run is still allowed.
    run.gatewayBinding = {turn.sessionKey, turn.idempotencyKey, run.startedAt, std::nullopt,
                          gateway ? gateway->capturedProcessEpoch() : std::nullopt};
    run.placement = ChatRunPlacement::foreground;
    run.phase = ChatRunPhase::of(ChatRunPhase::Case::preparing);
    m_chat.taskState()->registerRun(run);
    m_chat.scheduleAutomaticBackground(turn.replyMessageId);
    m_chat.recomputeIsSendingMessage();
}

QCoro::Task<bool> ChatTurnRunner::prepareSend(std::shared_ptr<ChatTurn> turn, SendContext context)
{
    QPointer<ChatTurnRunner> self(this);
    ChatSessionFiles *files = m_chat.sessionFiles();
    auto preparing = files->prepareTranscriptForSend(turn->sessionKey, context.priorTurns, context.knownGatewaySessionId);
    const std::optional<QString> gatewaySessionId = co_await std::move(preparing);
    if (!self)
        co_return false;
    // Without an id the one known for the session stays as recorded.
    if (gatewaySessionId)
        m_chat.sessionFiles()->recordGatewaySessionId(*gatewaySessionId, turn->sessionId);

    const AttachmentProcessor::Result prepared = m_attachmentProcessor.process(turn->attachments);
    turn->inlineAttachments = prepared.inlineAttachments;
    // The order is the user's text, the project context, then the attachment manifest; the
    // question shown in the chat keeps the bare text.
    turn->outgoingMessage = turn->text + ChatProjectRecord::contextMessage(context.project) + prepared.manifestText;
    turn->modelOverride = m_chat.activeComposerModel().trimmed();
    // Subscribes before anything is sent, so events that arrive ahead of the answer to the send
    // are not missed.
    turn->events = m_chat.gateway()->subscribeToEvents(turn->subscriberId, turn->idempotencyKey, turn->sessionKey);
    co_return true;
}

// Applies the session patches, enters the send preamble, sends and then listens; each of the first
// three steps can end the turn by returning false.
QCoro::Task<> ChatTurnRunner::continueTurn(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatTurnRunner> self(this);
    // Held as a shared pointer because the gateway is still needed for the unsubscribe after the
    // whole run.
    std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    auto patching = m_sender.applySessionPatches(turn);
    const bool patched = co_await std::move(patching);
    if (!self || !patched)
        co_return;
    if (!m_sender.enterSendPreamble(*turn))
        co_return;
    auto sending = m_sender.sendTurn(turn);
    const bool listening = co_await std::move(sending);
    if (!self || !listening)
        co_return;
    auto loop = m_eventLoop.runEventLoop(turn);
    co_await std::move(loop);
    // From here on only the turn and the local gateway pointer are used, so no guard check is
    // needed after the loop.
    turn->events.reset();
    gateway->unsubscribe(turn->subscriberId);
}
