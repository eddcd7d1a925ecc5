/*
 * Turns decoded chat and agent event payloads into GatewayChatEvent values and broadcasts them
 * through the event hub. Each handler checks the fields it needs, then records the delivery with
 * the chat-send registry before it broadcasts, so a send counts as delivered even when its event
 * is not passed on. Deltas take their own path, where a per-run sequence number filters out late
 * ones; a terminal event drops that run's number. The hub, the registry and the sequence table are
 * members shared with the rest of the client.
 */
#include "GatewayClient.h"

#include "Core/Gateway/GatewayClientLog.h"
#include "GatewayChatEventHub.h"
#include "GatewayJsonReaders.h"
#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

using namespace GatewayJsonReaders;

namespace {

// Per-delta lines: a streamed reply must not pay for a line per delta.
const QLoggingCategory &gwTraceLog()
{
    return PhaseLog::traceCategoryFor("GatewayClient");
}

// Runs whose delta order is tracked at once; past it one record makes room.
constexpr qsizetype trackedDeltaRuns = 256;

// Keeps a missing or non-string value apart from an empty string: only the first gives nullopt and
// lets a caller try its next source.
std::optional<QString> optionalString(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

// Takes the first string found in four places, from the most specific to the most general, then
// replaces known key failures with a notice that ends in the site address. The result can still be
// empty when neither a string nor a rendering has text.
QString GatewayClient::chatErrorMessage(const QJsonObject &payload, const QString &hostedSiteAddress)
{
    // If `message` is not an object, toObject() gives an empty one, so the lookup below falls
    // through and a plain string is picked up two steps later.
    const QJsonValue message = payload.value(QLatin1String("message"));
    std::optional<QString> text = optionalString(message.toObject().value(QLatin1String("errorMessage")));
    if (!text)
        text = optionalString(payload.value(QLatin1String("errorMessage")));
    if (!text)
        text = optionalString(message);
    if (!text)
        text = optionalString(payload.value(QLatin1String("error")).toObject().value(QLatin1String("message")));
    const QString found = text.value_or(QString());
    const QString rendering = textRendering(payload);
    // Searches both texts, since the phrase may appear only in the rendered content. The match is
    // case-sensitive.
    const auto mentions = [&](const char *phrase) {
        return found.contains(QLatin1String(phrase)) || rendering.contains(QLatin1String(phrase));
    };
    if (mentions("Key is blocked"))
        return QStringLiteral("Your API key has exceeded its budget. For details, please visit: ") + hostedSiteAddress;
    if (mentions("Unable to find token") || mentions("Invalid proxy server token"))
        return QStringLiteral("Your API key may not exist or has been deleted. Please check: ") + hostedSiteAddress;
    // An empty string found above ends the search for other fields, but still yields to the
    // rendering here.
    return found.isEmpty() ? rendering : found;
}

void GatewayClient::handleChatEventPayload(const QJsonObject &payload)
{
    const std::optional<QString> state = stringField(payload, QLatin1StringView("state"));
    std::optional<QString> runId = stringField(payload, QLatin1StringView("runId"));
    const std::optional<QString> idempotencyKey = stringField(payload, QLatin1StringView("idempotencyKey"));
    // The idempotency key stands in for an absent run id, so the event can still be routed.
    if (!runId)
        runId = idempotencyKey;
    const std::optional<QString> sessionKey = stringField(payload, QLatin1StringView("sessionKey"));
    if (!state || !runId || !sessionKey) {
        qCCritical(gwLog) << "chat event missing required fields: state/runId/sessionKey";
        return;
    }
    if (*state == QLatin1StringView("delta")) {
        // A `seq` that is not a number becomes nullopt, which exempts the delta from the order
        // check.
        const QJsonValue seq = payload.value(QLatin1StringView("seq"));
        handleChatDelta({*runId, idempotencyKey, *sessionKey, seq.isDouble() ? std::optional(seq.toDouble()) : std::nullopt,
                         extractTextFromMessage(payload.value(QLatin1StringView("message")))});
        return;
    }
    // Deltas have returned by now and record their own delivery in handleChatDelta, so none is
    // recorded twice. An unknown state is recorded here too, though nothing is broadcast for it.
    m_chatSendRequestRegistry->recordDelivery(*runId, sessionKey, idempotencyKey);

    std::optional<GatewayChatEvent> event;
    if (*state == QLatin1String("final")) {
        const QString text = extractTextFromMessage(payload.value(QLatin1String("message")));
        qCInfo(gwLog).noquote() << QStringLiteral("chat event: state=final, runId=%1, sessionKey=%2, textLen=%3, hasMessage=%4, subscribers=%5")
                                       .arg(clippedText(*runId), clippedText(*sessionKey))
                                       .arg(text.size())
                                       .arg(int(payload.contains(QLatin1String("message"))))
                                       .arg(m_eventHub->subscriberCount());
        event = GatewayChatEvent::final_(*runId, *sessionKey, text);
    } else if (*state == QLatin1String("aborted")) {
        event = GatewayChatEvent::aborted(*runId, *sessionKey);
    } else if (*state == QLatin1String("error")) {
        // The log and the subscribers get the same clipped text.
        const QString message = clippedText(chatErrorMessage(payload, m_hostedSiteAddress));
        qCCritical(gwLog).noquote() << QStringLiteral("chat error event: runId=%1, message=%2").arg(clippedText(*runId), message);
        event = GatewayChatEvent::error(*runId, *sessionKey, message);
    }
    if (!event)
        return;
    // A finished run needs no order record, and removing it frees a slot in the bounded table.
    if (event->isTerminal())
        m_appliedDeltaSequences.remove(*runId);
    m_eventHub->broadcast(std::move(*event).withIdempotencyKey(idempotencyKey));
}

void GatewayClient::handleChatDelta(const GatewayDeltaFrameReader::Delta &delta)
{
    // Comes before the order check because even a stale delta proves that the turn reached the
    // gateway.
    m_chatSendRequestRegistry->recordDelivery(delta.runId, delta.sessionKey, delta.idempotencyKey);
    if (!acceptsDeltaSequence(delta.runId, delta.sequence))
        return;
    qCDebug(gwTraceLog).noquote() << QStringLiteral("chat event: state=delta, runId=%1, sessionKey=%2, textLen=%3, subscribers=%4")
                                         .arg(clippedText(delta.runId), clippedText(delta.sessionKey))
                                         .arg(delta.text.size())
                                         .arg(m_eventHub->subscriberCount());
    m_eventHub->broadcast(GatewayChatEvent::delta(delta.runId, delta.sessionKey, delta.text).withIdempotencyKey(delta.idempotencyKey));
}

// Compares with the last sequence applied to the run and stores the new one when accepted. After
// 5, a 4 is refused, another 5 passes, and a 7 passes and becomes the new mark.
bool GatewayClient::acceptsDeltaSequence(const QString &runId, std::optional<double> sequence)
{
    if (!sequence)
        return true;
    const auto applied = m_appliedDeltaSequences.find(runId);
    if (applied != m_appliedDeltaSequences.end()) {
        if (*sequence < *applied)
            return false;
        *applied = *sequence;
        return true;
    }
    // QHash has no insertion order, so the record dropped is an arbitrary one, not the oldest.
    // That run's next delta is then accepted whatever its number and starts a new record.
    if (m_appliedDeltaSequences.size() >= trackedDeltaRuns)
        m_appliedDeltaSequences.erase(m_appliedDeltaSequences.begin());
    m_appliedDeltaSequences.insert(runId, *sequence);
    return true;
}

// Only the run id is required here; the session key may be absent and is passed on as nullopt. A
// payload that does not parse as an activity still counts as a delivery.
void GatewayClient::handleAgentEventPayload(const QJsonObject &payload)
{
    const std::optional<QString> runId = stringField(payload, QLatin1StringView("runId"));
    if (!runId)
        return;
    const std::optional<QString> sessionKey = stringField(payload, QLatin1StringView("sessionKey"));
    const std::optional<QString> idempotencyKey = stringField(payload, QLatin1StringView("idempotencyKey"));
    m_chatSendRequestRegistry->recordDelivery(*runId, sessionKey, idempotencyKey);
    if (const auto activity = GatewayActivityEvent::parseGatewayActivity(payload))
        m_eventHub->broadcast(GatewayChatEvent::activity(*runId, sessionKey, *activity).withIdempotencyKey(idempotencyKey));
}
