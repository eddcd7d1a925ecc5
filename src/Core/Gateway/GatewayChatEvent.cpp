/*
 * Builds the events that listeners receive, one factory per kind, all sharing a single set of
 * fields. A factory fills the fields its kind uses and leaves the rest at their defaults, so
 * readers must check the kind first. The routing key is added afterwards through
 * `withIdempotencyKey`.
 */
#include "GatewayChatEvent.h"


GatewayChatEvent GatewayChatEvent::delta(const QString &runId, const QString &sessionKey, const QString &text)
{
    GatewayChatEvent event;
    event.m_kind = Kind::delta;
    event.m_runId = runId;
    event.m_sessionKey = sessionKey;
    event.m_text = text;
    return event;
}

GatewayChatEvent GatewayChatEvent::final_(const QString &runId, const QString &sessionKey, const QString &text)
{
    // Starts from a delta to fill the shared fields, then changes the kind.
    GatewayChatEvent event = delta(runId, sessionKey, text);
    event.m_kind = Kind::final_;
    return event;
}

GatewayChatEvent GatewayChatEvent::aborted(const QString &runId, const QString &sessionKey)
{
    GatewayChatEvent event = delta(runId, sessionKey, QString());
    event.m_kind = Kind::aborted;
    return event;
}

GatewayChatEvent GatewayChatEvent::error(const QString &runId, const QString &sessionKey, const QString &message)
{
    // The failure message is kept in the text field, so `text()` and `message()` return the same
    // string.
    GatewayChatEvent event = delta(runId, sessionKey, message);
    event.m_kind = Kind::error;
    return event;
}

GatewayChatEvent GatewayChatEvent::activity(const QString &runId, const std::optional<QString> &sessionKey,
                                            const GatewayActivityEvent &activityEvent)
{
    GatewayChatEvent event;
    event.m_kind = Kind::activity;
    event.m_runId = runId;
    event.m_sessionKey = sessionKey;
    event.m_activity = activityEvent;
    return event;
}

GatewayChatEvent GatewayChatEvent::transport(const GatewayConnectionState &state)
{
    GatewayChatEvent event;
    event.m_kind = Kind::transport;
    event.m_transport = state;
    return event;
}

std::optional<QString> GatewayChatEvent::runId() const
{
    // A transport event holds an empty run id string; returning nothing keeps it from being taken
    // for a real id.
    if (m_kind == Kind::transport)
        return std::nullopt;
    return m_runId;
}

std::optional<QString> GatewayChatEvent::sessionKey() const
{
    if (m_kind == Kind::transport)
        return std::nullopt;
    return m_sessionKey;
}

GatewayChatEvent GatewayChatEvent::withIdempotencyKey(const std::optional<QString> &key) const &
{
    // Copies first, then calls the rvalue overload on the temporary, so this event stays
    // unchanged.
    return GatewayChatEvent(*this).withIdempotencyKey(key);
}

GatewayChatEvent GatewayChatEvent::withIdempotencyKey(const std::optional<QString> &key) &&
{
    m_idempotencyKey = key;
    // Moves the contents out, so the source event should not be read afterwards.
    return std::move(*this);
}

bool GatewayChatEvent::operator==(const GatewayChatEvent &other) const
{
    // Fields a kind does not use keep their defaults, so one comparison serves all kinds.
    return m_kind == other.m_kind && m_runId == other.m_runId && m_sessionKey == other.m_sessionKey
           && m_text == other.m_text && m_activity == other.m_activity && m_transport == other.m_transport;
}
