/*
 * Takes a prepared turn through its send: the session patches, the switch of its run to sending,
 * the chat request, then the binding of the run id that comes back. The public steps belong in the
 * order applySessionPatches, enterSendPreamble, sendTurn, because the first sets the effort that
 * the send reads and the second starts the timer that its log lines read. The shared turn carries
 * effort, run id and timers between steps, while the run's phase and stop flag stay in the task
 * state and are looked up afresh when needed. A false result ends the sequence. Each coroutine
 * holds a QPointer to the sender and touches no member once it is null after a wait.
 */
#include "Features/Chat/Engine/ChatTurnSender.h"

#include "Features/Chat/ChatLog.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {

QString modelText(const QString &modelOverride)
{
    // An empty override means the turn asks for no model of its own, so the log names it instead
    // of showing a blank field.
    return modelOverride.isEmpty() ? QStringLiteral("default") : modelOverride;
}

QString sessionText(const ChatTurn &turn)
{
    // For log lines only; gateway requests address the session by turn.sessionKey.
    return turn.sessionId.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// The chat is the QObject parent and deletes the sender along with itself, so a null check on self
// after a wait also guards the use of m_chat.
ChatTurnSender::ChatTurnSender(ChatViewModel &chat)
    : QObject(&chat)
    , m_chat(chat)
{
}

bool ChatTurnSender::canContinueChatRunAfterPreflight(const QUuid &messageId, const QString &sessionKey,
                                                      const QString &idempotencyKey)
{
    // A wait may have outlived the run this turn started. Both keys have to match as well as the
    // message id: a run that now carries another idempotency key belongs to another send, and it
    // is left untouched.
    const auto run = m_chat.taskState()->run(messageId);
    if (!run || run->phase.isTerminal() || run->gatewayBinding.sessionKey != sessionKey
        || run->gatewayBinding.idempotencyKey != idempotencyKey)
        return false;
    if (!run->cancellationRequested)
        return true;
    // Only a run that is still preparing is finished here. A stopped run in a later phase just
    // yields false and keeps its state.
    if (run->phase.kind == ChatRunPhase::Case::preparing)
        m_chat.finishCancelledChatRun(messageId);
    return false;
}

QCoro::Task<bool> ChatTurnSender::applySessionPatches(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatTurnSender> self(this);
    auto model = applyModelPatch(turn);
    const bool modelApplied = co_await std::move(model);
    if (!self || !modelApplied)
        co_return false;
    // Thinking comes second, so a refused model ends the turn before any thinking level is sent.
    // No check of self is needed after this wait, since only the local result is used.
    auto thinking = applyThinkingPatch(turn);
    const bool goOn = co_await std::move(thinking);
    co_return goOn;
}

QCoro::Task<bool> ChatTurnSender::applyModelPatch(std::shared_ptr<ChatTurn> turn)
{
    ChatComposerState *composer = m_chat.composerState();
    const QString key = turn->sessionKey;
    // The last accepted model is remembered per session key to spare a request. With "a" recorded,
    // an override "a" returns at once and "b" is patched; an empty override leaves the session's
    // model as it is.
    const auto applied = composer->appliedSessionModels.constFind(key);
    if (turn->modelOverride.isEmpty()
        || (applied != composer->appliedSessionModels.cend() && *applied == turn->modelOverride))
        co_return true;

    QPointer<ChatTurnSender> self(this);
    // Held as a shared pointer so that the port lives through the wait, and so that the
    // unsubscribe below reaches the same port as the patch.
    std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    auto patch = gateway->patchSessionModel(key, turn->modelOverride);
    const bool accepted = co_await std::move(patch);
    if (!self)
        co_return false;
    // Checked before the answer is looked at: a turn stopped meanwhile shows no model error. An
    // accepted patch is not recorded in that case either, so the next turn with this override
    // sends it again.
    if (!canContinueChatRunAfterPreflight(turn->replyMessageId, key, turn->idempotencyKey)) {
        gateway->unsubscribe(turn->subscriberId);
        co_return false;
    }
    if (accepted) {
        composer->appliedSessionModels.insert(key, turn->modelOverride);
        co_return true;
    }
    // After a refusal the recorded model is no longer relied on. If "a" was recorded and "b" is
    // refused, a later turn with "a" patches the session again instead of skipping the request.
    composer->appliedSessionModels.remove(key);
    qCCritical(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("session_model_patch_failed"),
        {{QStringLiteral("session"), key},
         {QStringLiteral("model"), turn->modelOverride},
         {QStringLiteral("action"), QStringLiteral("aborting send to avoid silent model fallback")}});
    const QString text = m_chat.notices()->localizedText(QStringLiteral("dashboard.chat.modelSwitchFailedNotSent"));
    m_chat.showErrorMessage(text);
    failTurn(*turn, text);
    gateway->unsubscribe(turn->subscriberId);
    co_return false;
}

QCoro::Task<bool> ChatTurnSender::applyThinkingPatch(std::shared_ptr<ChatTurn> turn)
{
    ChatComposerState *composer = m_chat.composerState();
    const QString key = turn->sessionKey;
    // Read once, before any wait, and stored even when no patch turns out to be needed, because
    // sendWithThinkingFallback takes the effort from the turn. A change in the composer during the
    // request then affects later turns, not this one.
    turn->effort = m_chat.activeComposerEffort();
    const auto appliedEffort = composer->appliedSessionThinking.constFind(key);
    if (appliedEffort != composer->appliedSessionThinking.cend() && *appliedEffort == turn->effort)
        co_return true;

    QPointer<ChatTurnSender> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    auto patch = gateway->patchSessionThinkingLevel(key, ThinkingEffortRules::sessionLevelValue(turn->effort));
    const bool accepted = co_await std::move(patch);
    if (!self)
        co_return false;
    if (accepted) {
        composer->appliedSessionThinking.insert(key, turn->effort);
        co_return true;
    }
    composer->appliedSessionThinking.remove(key);
    qCCritical(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("session_thinking_patch_failed"),
        {{QStringLiteral("session"), key},
         {QStringLiteral("level"), ThinkingEffortRules::rawValue(turn->effort)},
         {QStringLiteral("action"), QStringLiteral("falling back to the agent default")}});
    // Unlike a refused model, a refused level does not stop the turn. The level is sent again as
    // no value, and the answer to that is ignored.
    auto fallback = gateway->patchSessionThinkingLevel(key, std::nullopt);
    co_await std::move(fallback);
    if (!self)
        co_return false;
    // The composer goes back to auto only while it still shows the refused effort; another level
    // picked during the waits is kept.
    if (turn->effort != ThinkingEffort::auto_ && m_chat.activeComposerEffort() == turn->effort)
        m_chat.setActiveComposerEffort(ThinkingEffort::auto_);
    co_return true;
}

bool ChatTurnSender::enterSendPreamble(ChatTurn &turn)
{
    const auto run = m_chat.taskState()->run(turn.replyMessageId);
    if (!run) {
        m_chat.gateway()->unsubscribe(turn.subscriberId);
        return false;
    }
    // A stop that arrived before the send ends the run here, with no chat request made.
    if (run->cancellationRequested) {
        m_chat.finishCancelledChatRun(turn.replyMessageId);
        return false;
    }
    // From this point a stop is handled after the gateway's answer, by handleRejection or
    // abortIfStopped.
    m_chat.taskState()->applyRunEvent(turn.replyMessageId, ChatRunEvent::of(ChatRunEvent::Case::sendStarted));
    // Both chat_send_ack and chat_send_failed measure their elapsed_ms from here, so a resend
    // without thinking is included.
    turn.sendStarted.start();
    qCInfo(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("chat_send_start"),
        {{QStringLiteral("agent"), turn.agentId},
         {QStringLiteral("session"), sessionText(turn)},
         {QStringLiteral("sessionKey"), turn.sessionKey},
         {QStringLiteral("model_override"), modelText(turn.modelOverride)},
         {QStringLiteral("message_len"), QString::number(turn.outgoingMessage.size())},
         {QStringLiteral("attachment_count"), QString::number(turn.attachments.size())},
         {QStringLiteral("inline_attachment_count"), QString::number(turn.inlineAttachments.size())}});
    return true;
}

QCoro::Task<bool> ChatTurnSender::sendTurn(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatTurnSender> self(this);
    auto sending = sendWithThinkingFallback(turn);
    const GatewayChatSendResult result = co_await std::move(sending);
    if (!self)
        co_return false;
    if (result.kind == GatewayChatSendResult::Kind::rejected) {
        handleRejection(*turn, result);
        co_return false;
    }
    // Every result but a rejection goes on, an unconfirmed delivery included. Binding has to come
    // before the abort, which needs the run id stored on the turn.
    bindSendResult(*turn, result);
    auto aborting = abortIfStopped(turn);
    const bool alive = co_await std::move(aborting);
    if (!self || !alive)
        co_return false;
    acknowledge(*turn);
    co_return true;
}

QCoro::Task<GatewayChatSendResult> ChatTurnSender::sendWithThinkingFallback(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatTurnSender> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    std::optional<QString> thinking = ThinkingEffortRules::wireValue(turn->effort);
    auto first = gateway->chatSend(turn->sessionKey, turn->outgoingMessage, turn->idempotencyKey,
                                   turn->inlineAttachments, thinking, GatewayChatSendMode::normal());
    GatewayChatSendResult result = co_await std::move(first);
    if (!self)
        co_return result;
    turn->lastThinkingValue = thinking;
    // A resend needs all three: an effort other than auto, a rejection, and a message recognised
    // as a refusal of thinking. Any other rejection goes back unchanged to sendTurn, which ends
    // the turn.
    if (turn->effort == ThinkingEffort::auto_ || result.kind != GatewayChatSendResult::Kind::rejected
        || !ThinkingEffortRules::isGatewayRejection(result.message))
        co_return result;

    qCCritical(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("chat_thinking_unsupported"),
        {{QStringLiteral("model"), modelText(turn->modelOverride)},
         {QStringLiteral("effort"), ThinkingEffortRules::rawValue(turn->effort)},
         {QStringLiteral("action"), QStringLiteral("retrying without thinking")}});
    // Sent with the same idempotency key, which canContinueChatRunAfterPreflight compares with the
    // run's binding. There is one resend at most: if it is rejected too, that result is returned.
    auto resend = gateway->chatSend(turn->sessionKey, turn->outgoingMessage, turn->idempotencyKey,
                                    turn->inlineAttachments, std::nullopt, GatewayChatSendMode::normal());
    result = co_await std::move(resend);
    if (self)
        turn->lastThinkingValue = std::nullopt;
    co_return result;
}

void ChatTurnSender::handleRejection(const ChatTurn &turn, const GatewayChatSendResult &result)
{
    // A stop wins over the error: the run ends as cancelled and the rejection text is not shown.
    const auto run = m_chat.taskState()->run(turn.replyMessageId);
    if (run && run->cancellationRequested) {
        m_chat.finishCancelledChatRun(turn.replyMessageId);
        return;
    }
    qCCritical(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("chat_send_failed"),
        {{QStringLiteral("agent"), turn.agentId},
         {QStringLiteral("session"), sessionText(turn)},
         {QStringLiteral("elapsed_ms"), elapsedText(turn.sendStarted)}});
    const QString text = result.message && !result.message->isEmpty()
                           ? *result.message
                           : ChatViewModel::notice("Failed to send message. Please try again.");
    failTurn(turn, text);
}

void ChatTurnSender::bindSendResult(ChatTurn &turn, const GatewayChatSendResult &result)
{
    const QUuid messageId = turn.replyMessageId;
    // Stored for both outcomes; without an acknowledgement it is the id the run is expected to
    // have.
    turn.currentRunId = result.runId;
    if (result.kind == GatewayChatSendResult::Kind::acknowledged) {
        m_chat.gateway()->bindEventSubscription(turn.subscriberId, result.runId, turn.sessionKey);
        m_chat.taskState()->bindGatewayRun(messageId, result.runId);
        return;
    }
    // The run is marked as unconfirmed, and neither the subscription nor the task state is bound
    // to the expected id here.
    m_chat.taskState()->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::sendDeliveryUnconfirmed));
    qCCritical(turnLog()).noquote() << PhaseLog::formatFields(QStringLiteral("chat_send_delivery_unconfirmed"),
                                                              {{QStringLiteral("expectedRunId"), result.runId},
                                                               {QStringLiteral("session"), sessionText(turn)}});
}

QCoro::Task<bool> ChatTurnSender::abortIfStopped(std::shared_ptr<ChatTurn> turn)
{
    const auto run = m_chat.taskState()->run(turn->replyMessageId);
    if (!run || !run->cancellationRequested)
        co_return true;
    QPointer<ChatTurnSender> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    auto abort = gateway->abortChat(turn->sessionKey, turn->currentRunId);
    const GatewayChatAbortResult aborted = co_await std::move(abort);
    if (!self)
        co_return false;
    // A confirmed abort is not yet the end of the run, whose closing event is still awaited. The
    // result is therefore true whether or not the abort was confirmed, and sendTurn goes on to
    // acknowledge the turn.
    if (aborted.isConfirmed())
        qCInfo(turnLog()).noquote() << PhaseLog::formatFields(QStringLiteral("chat_abort_acked_waiting_event"),
                                                              {{QStringLiteral("runId"), turn->currentRunId}});
    co_return true;
}

void ChatTurnSender::acknowledge(ChatTurn &turn)
{
    turn.outcomeAt.start();
    qCInfo(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("chat_send_ack"),
        {{QStringLiteral("runId"), turn.currentRunId},
         {QStringLiteral("agent"), turn.agentId},
         {QStringLiteral("session"), sessionText(turn)},
         {QStringLiteral("elapsed_ms"), elapsedText(turn.sendStarted)}});
    if (!turn.attachments.isEmpty())
        m_chat.showSuccessMessage(QStringLiteral(
            "Attachments sent as a selective manifest. Large files and folders will not be read wholesale."));
    qCInfo(turnLog()).noquote() << QStringLiteral("chat.send ok: runId=%1, subscriberId=%2, bgTasks=%3")
                                       .arg(turn.currentRunId, turn.subscriberId)
                                       .arg(m_chat.taskState()->backgroundTaskIds().size());
    // Looked up after bindSendResult has updated the task state; if the run is gone by now,
    // nothing is registered.
    if (const auto run = m_chat.taskState()->run(turn.replyMessageId))
        m_chat.registerInFlightRun(*run, std::nullopt);
    turn.firstEventLogged = false;
}

void ChatTurnSender::failTurn(const ChatTurn &turn, const QString &text)
{
    // The reply is closed as completed with the error as its text, while the failure itself is
    // recorded on the run by the event below.
    m_chat.updateMessage(turn.replyMessageId, text, ChatMessage::TaskStatus::completed, turn.agentId, std::nullopt, {});
    m_chat.taskState()->applyRunEvent(turn.replyMessageId, ChatRunEvent::of(ChatRunEvent::Case::failed));
    if (ChatGatewayPort *gateway = m_chat.gateway())
        gateway->unsubscribe(turn.subscriberId);
    // Comes last, after the failed event has been applied under the same message id.
    m_chat.clearTaskTracking(turn.replyMessageId);
}
