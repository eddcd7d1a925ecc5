// One user turn: the two new messages, the run, the preparation of the core
// session, the session patches and the `chat.send` request with its outcome.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Attachments/Services/AttachmentProcessor.h"
#include "Features/Attachments/Services/ImageReviewBatchStore.h"
#include "Features/Chat/ChatLog.h"
#include "Features/Chat/Composer/CollabRoutingSource.h"
#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/Services/LocalImageReviewBatchRunner.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"

#include "Platform/PhaseLog.h"

#include <QCoroTimer>
#include <QLoggingCategory>

namespace {

QString modelText(const QString &modelOverride)
{
    // An empty override means that no model patch is made for the session.
    return modelOverride.isEmpty() ? QStringLiteral("default") : modelOverride;
}

// Builds the text for the reply bubble. With code A, detail code B and message M, the notice is
// followed by a new line and "[A (B)] M"; without a detail code it is "[A] M".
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
CollabRoutingSource *collaborationTakingOver(QObject *collab, const QString &agentId, const QString &text)
{
    // The cast also yields null for a null object or one without the routing interface, so both
    // cases fall through to the normal turn.
    auto *source = dynamic_cast<CollabRoutingSource *>(collab);
    if (!source || !source->isRunning() || agentId != QLatin1String(ChatSubmissionRules::commanderAgentId)
        || text.startsWith(u'/'))
        return nullptr;
    return source;
}

} // namespace

void ChatViewModel::sendChatMessage(const QString &text)
{
    // The returned task is dropped on purpose: a QCoro task starts eagerly and runs on without
    // being awaited.
    sendChatMessage(text, {});
}

QCoro::Task<> ChatViewModel::sendChatMessage(QString text, QList<QUrl> attachments)
{
    auto turn = runTurn(std::move(text), std::move(attachments));
    co_await std::move(turn);
}

void ChatViewModel::resetChat(const QString &command)
{
    sendResetCommand(command);
}

// Runs the command as an ordinary turn and clears the visible chat only if that turn came back
// completed. Every false leaves the messages as they are.
QCoro::Task<bool> ChatViewModel::sendResetCommand(QString command)
{
    QPointer<ChatViewModel> self(this);
    auto running = runTurn(std::move(command), {});
    const std::shared_ptr<ChatTurn> turn = co_await std::move(running);
    if (!self || !turn || !turn->completed)
        co_return false;
    // The user may have moved on to another chat while the reset ran.
    if (selectedAgentId() != turn->agentId || m_navigation->selectedSessionId(turn->agentId) != turn->sessionId)
        co_return false;
    clearChat();
    co_return true;
}

// The collaboration answers; no chat session, run or gateway request.
QCoro::Task<> ChatViewModel::handOffToCollaboration(QString text)
{
    QPointer<ChatViewModel> self(this);
    auto *source = dynamic_cast<CollabRoutingSource *>(collabViewModel());
    if (!source)
        co_return;
    const QString agentId = QString::fromLatin1(ChatSubmissionRules::commanderAgentId);
    m_runtimeState->appendMessage(agentId, ChatSubmissionRules::commanderMessage(ChatMessage::ChatRole::user, text, now()));
    // No run is registered on this path, so the sending flag is switched by hand around the await.
    setIsSendingMessage(true);
    auto handling = source->handleUserMessage(text);
    const std::optional<QString> reply = co_await std::move(handling);
    if (!self)
        co_return;
    // The notice replaces a missing reply only; an empty string is shown as it came.
    const QString content = reply.value_or(notice("No response from AI."));
    m_runtimeState->appendMessage(agentId, ChatSubmissionRules::commanderMessage(ChatMessage::ChatRole::assistant, content, now()));
    setIsSendingMessage(false);
}

// Carries a turn from the typed text to the end of its events. Each exit returns a turn object, so
// callers judge the outcome by its fields, not by null. The order matters: session, question,
// reply placeholder and run must exist before the first gateway step, so that a failure or a stop
// has a message and a run to act on.
QCoro::Task<std::shared_ptr<ChatTurn>> ChatViewModel::runTurn(QString text, QList<QUrl> attachments)
{
    QPointer<ChatViewModel> self(this);
    auto turn = std::make_shared<ChatTurn>();
    if (collaborationTakingOver(collabViewModel(), selectedAgentId(), text)) {
        auto handing = handOffToCollaboration(std::move(text));
        co_await std::move(handing);
        co_return turn;
    }
    turn->text = text;
    turn->attachments = attachments;
    // This key ties the question, the reply, the run binding, the event subscription and the send
    // together. A resend without thinking uses it again.
    turn->idempotencyKey = ChatMessage::uuidText(QUuid::createUuid());

    turn->agentId = selectedAgentId();
    if (turn->agentId.isEmpty()) {
        qCInfo(turnLog()).noquote() << "[Chat] sendChatMessage: selectedAgentId is EMPTY — falling back to 'main'";
        turn->agentId = QStringLiteral("main");
        // The fallback is written back to the selection, so later lookups by selected agent, such
        // as the check in sendResetCommand, meet the same id as the turn.
        setSelectedAgentId(turn->agentId);
    }
    // Decided once here, because both the execution kind of the run and the branch after the
    // connection check depend on it.
    const bool imageReviewBatch =
        m_imageReviewRunner && ImageReviewBatchStore::isImageReviewBatchCandidate(attachments, text, turn->agentId);

    ChatMessage question;
    question.id = QUuid::createUuid();
    question.role = ChatMessage::ChatRole::user;
    question.content = text;
    question.attachments = attachments;
    question.taskStatus = ChatMessage::TaskStatus::completed;
    question.timestamp = now();
    question.idempotencyKey = turn->idempotencyKey;

    // The question is added to a temporary copy of the list. The chat itself gets it further down,
    // after the session has been loaded.
    const auto sessionId = ensureActiveSessionId(turn->agentId, m_runtimeState->messages(turn->agentId) << question);
    if (!sessionId)
        co_return turn;
    turn->sessionId = *sessionId;
    // A chat still being read would replace the list the turn appends to.
    auto loading = m_sessionFiles->waitUntilLoaded(turn->sessionId);
    co_await std::move(loading);
    if (!self)
        co_return turn;

    // Taken before the question is appended, so the prior turns leave it out; its text travels in
    // the outgoing message instead. With four messages in the chat, `earlier` holds four and the
    // chat then holds five.
    const QList<ChatMessage> earlier = m_runtimeState->messages(turn->agentId);
    m_runtimeState->appendMessage(turn->agentId, question);
    logChat(QStringLiteral("USER_MSG: agent=%1, totalMsgs=%2")
                .arg(turn->agentId)
                .arg(m_runtimeState->messages(turn->agentId).size()));

    // The session key, prior turns, gateway session id and project are fixed here, ahead of the
    // later awaits, so a change of chat or project in the meantime does not redirect this turn.
    turn->sessionKey = sessionKeyForAgent(turn->agentId, turn->sessionId);
    const QList<ChatTranscriptTurn> priorTurns = ChatSessionKeys::transcriptLocalTurns(earlier);
    const std::optional<QString> knownGatewaySessionId = m_sessionFiles->gatewaySessionId(turn->sessionId);
    const std::optional<ChatProjectRecord> project = activeProject(turn->agentId);

    // An empty bubble in loading state. Later steps fill it by its id, which is also the id of the
    // run in the task state.
    ChatMessage reply;
    reply.id = QUuid::createUuid();
    reply.role = ChatMessage::ChatRole::assistant;
    reply.agentId = turn->agentId;
    reply.taskStatus = ChatMessage::TaskStatus::loading;
    reply.timestamp = now();
    reply.idempotencyKey = turn->idempotencyKey;
    m_runtimeState->appendMessage(turn->agentId, reply);
    turn->replyMessageId = reply.id;
    turn->subscriberId = ChatMessage::uuidText(reply.id);
    // The gateway has not named a run yet, so the key serves as run id until sendTurn gets an
    // answer.
    turn->currentRunId = turn->idempotencyKey;
    logChat(QStringLiteral("ASSISTANT_MSG: agent=%1, msgId=%2, totalMsgs=%3")
                .arg(turn->agentId, turn->subscriberId.left(8))
                .arg(m_runtimeState->messages(turn->agentId).size()));

    ChatRunState run;
    run.identity = {reply.id, turn->agentId, turn->sessionId};
    run.startedAt = *reply.timestamp;
    run.executionKind = imageReviewBatch ? ChatRunExecutionKind::localImageReviewBatch
                                         : ChatRunExecutionKind::conversation;
    // canContinueChatRunAfterPreflight compares the session key and idempotency key stored here
    // with those of the turn.
    run.gatewayBinding = {turn->sessionKey, turn->idempotencyKey, run.startedAt, std::nullopt,
                          m_gateway ? m_gateway->capturedProcessEpoch() : std::nullopt};
    run.placement = ChatRunPlacement::foreground;
    // The run stays in this phase until enterSendPreamble; a stop before that is finished locally
    // without an abort request.
    run.phase = ChatRunPhase::of(ChatRunPhase::Case::preparing);
    // Registered before the next await, so a stop pressed from then on finds the run.
    m_taskState->registerRun(run);
    scheduleAutomaticBackground(reply.id);
    recomputeIsSendingMessage();

    // A zero timer hands control to the event loop once, so the window can show both messages
    // before the work goes on. A stop can also arrive here.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return turn;

    // Tested only now, with the reply in place, so that failTurn can put the reason into its
    // bubble.
    if (!m_gateway || !m_gateway->isConnected()) {
        const auto error = m_gateway ? m_gateway->lastConnectError() : std::nullopt;
        failTurn(*turn, notConnectedText(error));
        co_return turn;
    }
    // A local batch skips the transcript, the patches, the subscription and chat.send. The copied
    // pointer keeps the runner alive during the await even if the view model goes away.
    if (imageReviewBatch) {
        std::shared_ptr<LocalImageReviewBatchRunner> runner = m_imageReviewRunner;
        auto batch = runner->runLocalImageReviewBatch(text, attachments, reply.id, turn->agentId, std::nullopt);
        co_await std::move(batch);
        co_return turn;
    }

    auto preparing = m_sessionFiles->prepareTranscriptForSend(turn->sessionKey, priorTurns, knownGatewaySessionId);
    const std::optional<QString> gatewaySessionId = co_await std::move(preparing);
    if (!self)
        co_return turn;
    // Stored so that the next turn of this session can pass it as the known gateway session id.
    if (gatewaySessionId)
        m_sessionFiles->recordGatewaySessionId(*gatewaySessionId, turn->sessionId);

    const AttachmentProcessor::Result prepared = m_attachmentProcessor.process(attachments);
    turn->inlineAttachments = prepared.inlineAttachments;
    // The core gets the typed text, then the project context, then the attachment manifest. The
    // question in the chat keeps the typed text alone.
    turn->outgoingMessage = text + ChatProjectRecord::contextMessage(project) + prepared.manifestText;
    // Trimmed, so an override of blanks counts as empty and leads to no model patch.
    turn->modelOverride = activeComposerModel().trimmed();
    // Subscribed before sending, so that events arriving ahead of the send's answer have a
    // listener. The idempotency key is the run id until sendTurn binds the real one.
    turn->events = m_gateway->subscribeToEvents(turn->subscriberId, turn->idempotencyKey, turn->sessionKey);

    auto rest = continueTurn(turn);
    co_await std::move(rest);
    co_return turn;
}

// Runs the gateway half in fixed order: patches first, so that the run starts with the chosen
// model and effort, then the last stop check, the send and the event loop. A false from one step
// means that it has dealt with the turn and nothing may follow.
QCoro::Task<> ChatViewModel::continueTurn(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatViewModel> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_gateway;
    auto patching = applySessionPatches(turn);
    const bool patched = co_await std::move(patching);
    if (!self || !patched)
        co_return;
    // This step does not suspend, so the view model needs no new check after it.
    if (!enterSendPreamble(*turn))
        co_return;
    auto sending = sendTurn(turn);
    const bool listening = co_await std::move(sending);
    if (!self || !listening)
        co_return;
    auto loop = runEventLoop(turn);
    co_await std::move(loop);
    turn->events.reset();
    // The coroutine holds the turn and the gateway itself, so this cleanup works even if the view
    // model was destroyed during the loop.
    gateway->unsubscribe(turn->subscriberId);
}

// Tells whether a turn may go on after an await. A run that is missing, ended or bound to other
// keys says no without being touched. A run with a pending stop also says no, and is finished here
// if it is still preparing.
bool ChatViewModel::canContinueChatRunAfterPreflight(const QUuid &messageId, const QString &sessionKey,
                                                     const QString &idempotencyKey)
{
    const auto run = m_taskState->run(messageId);
    if (!run || run->phase.isTerminal() || run->gatewayBinding.sessionKey != sessionKey
        || run->gatewayBinding.idempotencyKey != idempotencyKey)
        return false;
    if (!run->cancellationRequested)
        return true;
    if (run->phase.kind == ChatRunPhase::Case::preparing)
        finishCancelledChatRun(messageId);
    return false;
}

// Treats its two patches differently. A refused model ends the turn, because the answer would come
// from a model the user did not choose; a refused effort resets the session level and the turn
// goes on.
QCoro::Task<bool> ChatViewModel::applySessionPatches(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatViewModel> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_gateway;
    const QString key = turn->sessionKey;

    const auto applied = m_composer->appliedSessionModels.constFind(key);
    // The cache holds what each session last accepted. If it says "a", an override "a" sends no
    // request, while "b" does. The iterator is not used past the await, since the cache may change
    // by then.
    if (!turn->modelOverride.isEmpty()
        && (applied == m_composer->appliedSessionModels.cend() || *applied != turn->modelOverride)) {
        auto patch = gateway->patchSessionModel(key, turn->modelOverride);
        const bool accepted = co_await std::move(patch);
        if (!self)
            co_return false;
        // Tested before the answer, so a user who has stopped the turn gets no error about the
        // model.
        if (!canContinueChatRunAfterPreflight(turn->replyMessageId, key, turn->idempotencyKey)) {
            gateway->unsubscribe(turn->subscriberId);
            co_return false;
        }
        if (!accepted) {
            // Without an entry, the next turn with an override sends the patch again.
            m_composer->appliedSessionModels.remove(key);
            qCCritical(turnLog()).noquote()
                << QStringLiteral("phase=session_model_patch_failed session=%1 model=%2 — aborting send to avoid "
                                  "silent model fallback")
                       .arg(key, turn->modelOverride);
            const QString text = m_notices->localizedText(QStringLiteral("dashboard.chat.modelSwitchFailedNotSent"));
            showErrorMessage(text);
            failTurn(*turn, text);
            gateway->unsubscribe(turn->subscriberId);
            co_return false;
        }
        // Stored only after acceptance, as an entry here makes later turns skip the request.
        m_composer->appliedSessionModels.insert(key, turn->modelOverride);
    }

    // Read after the model patch, so a change made during that wait still counts. Keeping it in
    // the turn gives the patch and the send the same value.
    turn->effort = activeComposerEffort();
    const auto appliedEffort = m_composer->appliedSessionThinking.constFind(key);
    // Auto is compared like the other efforts: a session without an entry is patched even for
    // auto.
    if (appliedEffort != m_composer->appliedSessionThinking.cend() && *appliedEffort == turn->effort)
        co_return true;
    auto patch = gateway->patchSessionThinkingLevel(key, ThinkingEffortRules::sessionLevelValue(turn->effort));
    const bool accepted = co_await std::move(patch);
    if (!self)
        co_return false;
    if (accepted) {
        m_composer->appliedSessionThinking.insert(key, turn->effort);
        co_return true;
    }
    m_composer->appliedSessionThinking.remove(key);
    qCCritical(turnLog()).noquote()
        << QStringLiteral("phase=session_thinking_patch_failed session=%1 level=%2 — falling back to the agent default")
               .arg(key, ThinkingEffortRules::rawValue(turn->effort));
    // Sends no level, to clear the session's setting. The answer is not examined, and the missing
    // cache entry makes the next turn patch again.
    auto fallback = gateway->patchSessionThinkingLevel(key, std::nullopt);
    co_await std::move(fallback);
    if (!self)
        co_return false;
    // The composer goes back to auto only if it still shows the refused effort; one picked during
    // the awaits is kept.
    if (turn->effort != ThinkingEffort::auto_ && activeComposerEffort() == turn->effort)
        setActiveComposerEffort(ThinkingEffort::auto_);
    co_return true;
}

// The last stop check before the request. Neither this method nor the start of sendTurn suspends,
// so no stop handled on this thread can slip in between the check and chat.send.
bool ChatViewModel::enterSendPreamble(ChatTurn &turn)
{
    const auto run = m_taskState->run(turn.replyMessageId);
    if (!run) {
        m_gateway->unsubscribe(turn.subscriberId);
        return false;
    }
    if (run->cancellationRequested) {
        finishCancelledChatRun(turn.replyMessageId);
        return false;
    }
    // Takes the run out of preparing, so that a stop from now on asks the gateway to abort instead
    // of finishing locally.
    m_taskState->applyRunEvent(turn.replyMessageId, ChatRunEvent::of(ChatRunEvent::Case::sendStarted));
    turn.sendStarted.start();
    qCInfo(turnLog()).noquote()
        << QStringLiteral("phase=chat_send_start agent=%1 session=%2 sessionKey=%3 model_override=%4 message_len=%5 "
                          "attachment_count=%6 inline_attachment_count=%7")
               .arg(turn.agentId, turn.sessionId.toString(QUuid::WithoutBraces).toUpper(), turn.sessionKey,
                    modelText(turn.modelOverride))
               .arg(turn.outgoingMessage.size())
               .arg(turn.attachments.size())
               .arg(turn.inlineAttachments.size());
    return true;
}

// Sends the message and settles which run id to listen to. True means that the event loop should
// follow, which holds for an unconfirmed delivery as well; false means that the turn was ended
// here or the view model is gone.
QCoro::Task<bool> ChatViewModel::sendTurn(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatViewModel> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_gateway;
    const QUuid messageId = turn->replyMessageId;

    std::optional<QString> thinking = ThinkingEffortRules::wireValue(turn->effort);
    auto first = gateway->chatSend(turn->sessionKey, turn->outgoingMessage, turn->idempotencyKey,
                                   turn->inlineAttachments, thinking, GatewayChatSendMode::normal());
    GatewayChatSendResult result = co_await std::move(first);
    if (!self)
        co_return false;
    // Keeps what the last request carried, so it is cleared again after a resend without thinking.
    turn->lastThinkingValue = thinking;

    using Kind = GatewayChatSendResult::Kind;
    // One resend at most, and only if an effort was set and the rejection is about thinking. Its
    // result replaces the first, so a second rejection falls into the branch below.
    if (turn->effort != ThinkingEffort::auto_ && result.kind == Kind::rejected
        && ThinkingEffortRules::isGatewayRejection(result.message)) {
        qCCritical(turnLog()).noquote()
            << QStringLiteral("phase=chat_thinking_unsupported model=%1 effort=%2 — retrying without thinking")
                   .arg(modelText(turn->modelOverride), ThinkingEffortRules::rawValue(turn->effort));
        auto resend = gateway->chatSend(turn->sessionKey, turn->outgoingMessage, turn->idempotencyKey,
                                        turn->inlineAttachments, std::nullopt, GatewayChatSendMode::normal());
        result = co_await std::move(resend);
        if (!self)
            co_return false;
        turn->lastThinkingValue = std::nullopt;
    }

    if (result.kind == Kind::rejected) {
        const auto run = m_taskState->run(messageId);
        // With a stop pending, the rejection ends the run as cancelled, and no error text is
        // written to the bubble.
        if (run && run->cancellationRequested) {
            finishCancelledChatRun(messageId);
            co_return false;
        }
        qCCritical(turnLog()).noquote()
            << QStringLiteral("phase=chat_send_failed agent=%1 session=%2 elapsed_ms=%3")
                   .arg(turn->agentId, turn->sessionId.toString(QUuid::WithoutBraces).toUpper(),
                        elapsedText(turn->sendStarted));
        const QString text = result.message && !result.message->isEmpty()
                               ? *result.message
                               : notice("Failed to send message. Please try again.");
        failTurn(*turn, text);
        co_return false;
    }

    // The id given by the gateway replaces the key in three places: the turn, the subscription and
    // the run binding. The last is where attemptBackendCancellation looks up what to abort.
    if (result.kind == Kind::acknowledged) {
        turn->currentRunId = result.runId;
        gateway->bindEventSubscription(turn->subscriberId, result.runId, turn->sessionKey);
        m_taskState->bindGatewayRun(messageId, result.runId);
    } else {
        // The gateway may or may not have got the message. The run is therefore not failed, and
        // the turn listens on with the expected run id.
        m_taskState->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::sendDeliveryUnconfirmed));
        turn->currentRunId = result.runId;
        qCCritical(turnLog()).noquote()
            << QStringLiteral("phase=chat_send_delivery_unconfirmed expectedRunId=%1 session=%2")
                   .arg(result.runId, turn->sessionId.toString(QUuid::WithoutBraces).toUpper());
    }

    // A stop pressed while the send was under way could only name the run by its key, so the abort
    // is repeated with the id now known. Whatever the answer, the method goes on to the event
    // loop, which can still receive the aborted event.
    if (const auto run = m_taskState->run(messageId); run && run->cancellationRequested) {
        auto abort = gateway->abortChat(turn->sessionKey, turn->currentRunId);
        const GatewayChatAbortResult aborted = co_await std::move(abort);
        if (!self)
            co_return false;
        if (aborted.isConfirmed())
            qCInfo(turnLog()).noquote()
                << QStringLiteral("phase=chat_abort_acked_waiting_event runId=%1").arg(turn->currentRunId);
    }
    turn->outcomeAt.start();
    qCInfo(turnLog()).noquote() << QStringLiteral("phase=chat_send_ack runId=%1 agent=%2 session=%3 elapsed_ms=%4")
                                       .arg(turn->currentRunId, turn->agentId,
                                            turn->sessionId.toString(QUuid::WithoutBraces).toUpper(),
                                            elapsedText(turn->sendStarted));
    if (!turn->attachments.isEmpty())
        showSuccessMessage(QStringLiteral(
            "Attachments sent as a selective manifest. Large files and folders will not be read wholesale."));
    qCInfo(turnLog()).noquote() << QStringLiteral("chat.send ok: runId=%1, subscriberId=%2, bgTasks=%3")
                                       .arg(turn->currentRunId, turn->subscriberId)
                                       .arg(m_taskState->backgroundTaskIds().size());
    // Read again, since the binding above has changed the run and an await may have removed it.
    if (const auto run = m_taskState->run(messageId))
        registerInFlightRun(*run, std::nullopt);
    turn->firstEventLogged = false;
    co_return true;
}

// Ends a turn with a text in its reply bubble. The message becomes completed, which takes it out
// of loading, while the failure itself is recorded on the run.
void ChatViewModel::failTurn(const ChatTurn &turn, const QString &text)
{
    updateMessage(turn.replyMessageId, text, ChatMessage::TaskStatus::completed, turn.agentId, std::nullopt, {});
    m_taskState->applyRunEvent(turn.replyMessageId, ChatRunEvent::of(ChatRunEvent::Case::failed));
    // The not-connected path can arrive here without a gateway.
    if (m_gateway)
        m_gateway->unsubscribe(turn.subscriberId);
    clearTaskTracking(turn.replyMessageId);
}
