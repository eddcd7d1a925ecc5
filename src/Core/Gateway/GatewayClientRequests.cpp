/*
 * Sends the chat and session requests as coroutines and settles the answers to chat.send. A
 * request that passes its checks gets a fresh id, is framed as JSON, registers its reply under
 * that id, goes out through sendFrame and arms a time-out before it waits. A failed send and the
 * time-out look the request up by id again, so whichever comes after the entry has been taken
 * finds nothing to resume. The callbacks hold the registry or response table instead of the
 * client, because they may run after the client is gone.
 */
#include "GatewayClient.h"

#include "Core/Gateway/GatewayClientLog.h"
#include "GatewayJsonReaders.h"
#include "Platform/PhaseLog.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {

// Shared by chat.send, sessions.patch, agent.wait and chat.history, while chat.abort gives up
// after half of it. Both values pass through scaledMs before they reach a timer.
constexpr double requestTimeout = 10;
constexpr double abortTimeout = 5;

// Truncates to whole milliseconds, so 1.9 ms reads as 1.
qint64 elapsedMs(GatewayClient::Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(GatewayClient::Clock::now() - since).count();
}

// A time-out that fires even when the client is gone, so every wait ends.
void afterSeconds(int ms, std::function<void()> action)
{
    // The delay is in milliseconds, so callers convert beforehand. The application object is the
    // context: the action runs in its thread, and is dropped only once that object is destroyed.
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(action));
}

} // namespace

// Returns false when the id belongs to no waiting chat.send, which tells the caller that the frame
// was not consumed here. True means that the waiting coroutine has been given its result.
bool GatewayClient::handleChatSendAnswer(const QString &id, const QJsonObject &frame)
{
    // Taking the entry out, not just reading it, is what keeps the time-out and the send callback
    // from resuming the same continuation again.
    const auto taken = m_chatSendRequestRegistry->take(id);
    if (!taken)
        return false;
    const qint64 elapsed = elapsedMs(taken->request.startedAt);
    GatewayChatSendResult result;
    // The presence of the key decides, so even an error of null counts as a rejection and a runId
    // beside it is ignored.
    if (frame.contains(QLatin1String("error"))) {
        const QString error = GatewayJsonReaders::textRendering(frame.value(QLatin1String("error")));
        qCCritical(gwLog).noquote() << PhaseLog::formatLine(QStringLiteral("chat_send_ack_error"),
                                                            {{QStringLiteral("request"), id},
                                                             {QStringLiteral("error"), GatewayJsonReaders::clippedText(error)}},
                                                            elapsed);
        result = GatewayChatSendResult::rejected(GatewayJsonReaders::clippedText(error));
    } else if (const QJsonValue runId = frame.value(QLatin1String("payload")).toObject().value(QLatin1String("runId"));
               runId.isString() && !runId.toString().isEmpty()) {
        qCInfo(gwLog).noquote() << PhaseLog::formatLine(QStringLiteral("chat_send_ack"),
                                                        {{QStringLiteral("request"), id},
                                                         {QStringLiteral("runId"), GatewayJsonReaders::clippedText(runId.toString())}},
                                                        elapsed);
        result = GatewayChatSendResult::acknowledged(runId.toString());
    } else {
        // Neither an error nor a non-empty string runId: the result is derived from the registry
        // entry, just as after a time-out or a failed send.
        result = GatewayChatSendRequestRegistry::chatSendResult(*taken);
    }
    taken->request.continuation.resume(result);
    return true;
}

// The parameters are taken by value because the coroutine suspends: references to a caller's
// temporaries could dangle by the time it continues.
QCoro::Task<GatewayChatSendResult> GatewayClient::chatSend(QString sessionKey, QString message, QString idempotencyKey,
                                                           QJsonArray attachments, std::optional<QString> thinking,
                                                           GatewayChatSendMode mode)
{
    // A probe is tied to the epoch it was created in, so it is checked before anything is
    // registered or sent. Ordinary sends skip this test.
    if (mode.isProbe && !allowsChatSendProbe(mode.originatingEpoch)) {
        qCCritical(gwLog) << "chat.send probe skipped: gateway process identity unknown or changed";
        co_return GatewayChatSendResult::rejected(QStringLiteral("Gateway process identity changed"));
    }
    if (!m_socket)
        co_return GatewayChatSendResult::rejected(QStringLiteral("Gateway is not connected"));

    // Taken before the frame is built, so the logged times include serialization as well as the
    // wait.
    const Clock::time_point startedAt = Clock::now();
    const QString requestId = newRequestId();
    QJsonObject params{{QLatin1String("sessionKey"), sessionKey},
                       {QLatin1String("idempotencyKey"), idempotencyKey},
                       {QLatin1String("message"), message}};
    if (!attachments.isEmpty())
        params.insert(QLatin1String("attachments"), attachments);
    // An absent and an empty level are treated alike: the key is left out of the request.
    if (thinking && !thinking->isEmpty())
        params.insert(QLatin1String("thinking"), *thinking);
    const QByteArray json = requestFrame(requestId, QStringLiteral("chat.send"), params);
    if (json.isEmpty()) {
        qCCritical(gwLog) << "chatSend: failed to serialize payload to JSON";
        // Logs the size of each attachment's content but not the content itself. Sizes are in
        // UTF-16 units, and content that is not a string counts as 0.
        for (qsizetype i = 0; i < attachments.size(); ++i) {
            const QJsonValue content = attachments.at(i).toObject().value(QLatin1String("content"));
            qCCritical(gwLog).noquote() << QString::asprintf("  attachment[%ld] content length: %ld", long(i),
                                                             long(content.isString() ? content.toString().size() : 0));
        }
        co_return GatewayChatSendResult::rejected(QStringLiteral("Failed to serialize chat.send payload"));
    }
    qCInfo(gwLog).noquote() << QString::asprintf("chatSend: JSON size = %ld bytes, attachments = %ld", long(json.size()),
                                                 long(attachments.size()));

    GatewayReply<GatewayChatSendResult> reply;
    const auto registry = m_chatSendRequestRegistry;
    // Registration has to come before sendFrame: the send callback and the answer both find the
    // request by its id, and an entry added later could miss them and leave the caller to the
    // time-out.
    registry->registerRequest(requestId, {idempotencyKey, sessionKey}, startedAt, reply);
    // The client is held through a QPointer because it may be destroyed before the callback runs,
    // while the registry is captured directly so that the waiting caller can still be resumed.
    sendFrame(json, [self = QPointer(this), registry, requestId, startedAt, size = json.size()](bool sent) {
        if (sent) {
            qCInfo(gwLog).noquote() << PhaseLog::formatLine(QStringLiteral("chat_send_ws_send"),
                                                            {{QStringLiteral("request"), requestId},
                                                             {QStringLiteral("bytes"), QString::number(size)}},
                                                            elapsedMs(startedAt));
            return;
        }
        qCCritical(gwLog).noquote() << QStringLiteral("chatSend: WebSocket send error: %1").arg(QStringLiteral("socket not open"));
        // Nothing to take means that an answer or the time-out has already settled the request,
        // and then no reconnect is scheduled from here either.
        const auto taken = registry->take(requestId);
        if (!taken)
            return;
        taken->request.continuation.resume(GatewayChatSendRequestRegistry::chatSendResult(*taken));
        // If delivery was observed the request got through despite the send error, so the link is
        // left alone. The pointer is tested after the resume, so a client destroyed by the resumed
        // code is not touched.
        if (!taken->deliveryObserved && self)
            self->scheduleReconnect();
    });
    // The timer is not cancelled when an answer arrives. It still fires, finds the entry gone and
    // returns.
    afterSeconds(scaledMs(requestTimeout), [registry, requestId] {
        const auto taken = registry->take(requestId);
        if (!taken)
            return;
        qCCritical(gwLog).noquote() << PhaseLog::formatLine(QStringLiteral("chat_send_ack_timeout"),
                                                            {{QStringLiteral("request"), requestId},
                                                             {QStringLiteral("delivery_observed"), QString::number(int(taken->deliveryObserved))}},
                                                            elapsedMs(taken->request.startedAt));
        taken->request.continuation.resume(GatewayChatSendRequestRegistry::chatSendResult(*taken));
    });
    co_return co_await reply;
}

// Without a socket the result is transportUnavailable, which callers can tell apart from the
// rejection given when the request cannot be encoded.
QCoro::Task<GatewayChatAbortResult> GatewayClient::abortChat(QString sessionKey, std::optional<QString> runId)
{
    if (!m_socket)
        co_return GatewayChatAbortResult::transportUnavailable();
    const QString requestId = newRequestId();
    QJsonObject params{{QLatin1String("sessionKey"), sessionKey}};
    // Without a run id the key is omitted, so the request names only the session. The registry
    // gets the same optional value.
    if (runId)
        params.insert(QLatin1String("runId"), *runId);
    const QByteArray json = requestFrame(requestId, QStringLiteral("chat.abort"), params);
    if (json.isEmpty())
        co_return GatewayChatAbortResult::rejected(QStringLiteral("Unable to encode chat.abort request"));

    GatewayReply<GatewayChatAbortResult> reply;
    const auto registry = m_chatAbortRequestRegistry;
    registry->registerRequest(requestId, runId, reply);
    // A failed send and the time-out both end in cancel, which leaves the outcome of an unanswered
    // abort to the registry.
    sendFrame(json, [registry, requestId](bool sent) {
        if (!sent)
            registry->cancel(requestId);
    });
    afterSeconds(scaledMs(abortTimeout), [registry, requestId] { registry->cancel(requestId); });
    co_return co_await reply;
}

QCoro::Task<bool> GatewayClient::patchSessionModel(QString sessionKey, QString model)
{
    if (!m_socket)
        co_return false;
    // A model of only whitespace returns false without sending anything, and surrounding spaces
    // never reach the gateway.
    const QString trimmedModel = model.trimmed();
    if (trimmedModel.isEmpty())
        co_return false;
    QJsonObject params{{QLatin1String("key"), sessionKey}, {QLatin1String("model"), trimmedModel}};
    co_return co_await sendSessionsPatch(std::move(params));
}

QCoro::Task<bool> GatewayClient::patchSessionThinkingLevel(QString sessionKey, std::optional<QString> level)
{
    if (!m_socket)
        co_return false;
    qCInfo(gwLog).noquote() << PhaseLog::formatLine(QStringLiteral("session_thinking_patch"),
                                                    {{QStringLiteral("session"), sessionKey},
                                                     {QStringLiteral("level"), level.value_or(QStringLiteral("auto(clear)"))}},
                                                    0);
    // No level is sent as an explicit JSON null, not as a missing key, so that the patch still
    // names the field it clears. The "auto(clear)" text above appears only in the log.
    QJsonObject params{{QLatin1String("key"), sessionKey},
                       {QLatin1String("thinkingLevel"), level ? QJsonValue(*level) : QJsonValue(QJsonValue::Null)}};
    co_return co_await sendSessionsPatch(std::move(params));
}

// Does not look at the socket itself; both patch methods do so before calling. False covers a
// frame that could not be encoded, a failed send and a time-out alike.
QCoro::Task<bool> GatewayClient::sendSessionsPatch(QJsonObject params)
{
    const QString requestId = newRequestId();
    const QByteArray json = requestFrame(requestId, QStringLiteral("sessions.patch"), params);
    if (json.isEmpty())
        co_return false;
    GatewayReply<bool> reply;
    const auto tables = m_responses;
    // One closure serves both the send callback and the timer. It takes the waiter out of the
    // table first, so running it twice, or after an answer removed the waiter, does nothing.
    const auto finish = [tables, requestId] {
        if (const auto waiter = tables->pendingResponses.take(requestId))
            waiter->resume(false);
    };
    tables->pendingResponses.insert(requestId, reply);
    sendFrame(json, [finish](bool sent) {
        if (!sent)
            finish();
    });
    afterSeconds(scaledMs(requestTimeout), finish);
    co_return co_await reply;
}

QCoro::Task<std::optional<GatewayChatRunStatusSnapshot>> GatewayClient::fetchChatRunStatus(QString runId)
{
    if (!m_socket)
        co_return std::nullopt;
    const QString requestId = newRequestId();
    // A timeoutMs of 0 asks for the status at once instead of having the gateway wait for the run
    // to end.
    const QByteArray json = requestFrame(requestId, QStringLiteral("agent.wait"),
                                         {{QLatin1String("runId"), runId}, {QLatin1String("timeoutMs"), 0}});
    if (json.isEmpty())
        co_return std::nullopt;
    GatewayReply<std::optional<GatewayChatRunStatusSnapshot>> reply;
    const auto registry = m_chatRunStatusRequestRegistry;
    // The run id is stored with the request, so the registry knows which run an answer or a
    // cancellation concerns.
    registry->registerRequest(requestId, runId, reply);
    sendFrame(json, [registry, requestId](bool sent) {
        if (!sent)
            registry->cancel(requestId);
    });
    afterSeconds(scaledMs(requestTimeout), [registry, requestId] { registry->cancel(requestId); });
    co_return co_await reply;
}

// An empty result means no snapshot could be had, whether for want of a socket, an encoding
// failure, a failed send or a time-out; it does not mean that the history is empty.
QCoro::Task<std::optional<GatewayChatRecoverySnapshot>> GatewayClient::fetchChatRecoverySnapshot(QString sessionKey)
{
    if (!m_socket)
        co_return std::nullopt;
    const QString requestId = newRequestId();
    const QByteArray json = requestFrame(requestId, QStringLiteral("chat.history"),
                                         {{QLatin1String("sessionKey"), sessionKey}, {QLatin1String("limit"), 200}});
    if (json.isEmpty())
        co_return std::nullopt;
    GatewayReply<std::optional<GatewayChatRecoverySnapshot>> reply;
    const auto tables = m_responses;
    const auto finish = [tables, requestId] {
        if (const auto waiter = tables->pendingChatHistoryResponses.take(requestId))
            waiter->resume(std::nullopt);
    };
    // History waiters have their own table because they resume with a snapshot, while those in
    // pendingResponses resume with a bool.
    tables->pendingChatHistoryResponses.insert(requestId, reply);
    sendFrame(json, [finish](bool sent) {
        if (!sent)
            finish();
    });
    afterSeconds(scaledMs(requestTimeout), finish);
    co_return co_await reply;
}
