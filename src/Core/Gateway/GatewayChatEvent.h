#pragma once

#include "GatewayActivityEvent.h"
#include "GatewayConnectionState.h"

#include <QString>
#include <optional>

// What a run's listener receives from the gateway client.
class GatewayChatEvent
{
public:
    enum class Kind { delta, final_, aborted, error, activity, transport };

    static GatewayChatEvent delta(const QString &runId, const QString &sessionKey, const QString &text);
    static GatewayChatEvent final_(const QString &runId, const QString &sessionKey, const QString &text);
    static GatewayChatEvent aborted(const QString &runId, const QString &sessionKey);
    static GatewayChatEvent error(const QString &runId, const QString &sessionKey, const QString &message);
    static GatewayChatEvent activity(const QString &runId, const std::optional<QString> &sessionKey,
                                     const GatewayActivityEvent &event);
    static GatewayChatEvent transport(const GatewayConnectionState &state);

    Kind kind() const { return m_kind; }
    // Every case but `transport` has a run id; `activity` may lack a session key.
    std::optional<QString> runId() const;
    std::optional<QString> sessionKey() const;
    // Reply text of `delta` and `final_`.
    QString text() const { return m_text; }
    // Why an `error` run failed.
    QString message() const { return m_text; }
    const GatewayActivityEvent &activityEvent() const { return m_activity; }
    const GatewayConnectionState &transportState() const { return m_transport; }

    bool isTerminal() const { return m_kind == Kind::final_ || m_kind == Kind::aborted || m_kind == Kind::error; }

    // The `chat.send` idempotency key the gateway echoed with the event, for routing.
    std::optional<QString> idempotencyKey() const { return m_idempotencyKey; }
    GatewayChatEvent withIdempotencyKey(const std::optional<QString> &key) const &;
    GatewayChatEvent withIdempotencyKey(const std::optional<QString> &key) &&;

    // Equal when what a listener sees is equal; the routing key is not compared.
    bool operator==(const GatewayChatEvent &other) const;

private:
    GatewayChatEvent() = default;

    Kind m_kind = Kind::transport;
    QString m_runId;
    std::optional<QString> m_sessionKey;
    QString m_text;
    GatewayActivityEvent m_activity;
    GatewayConnectionState m_transport;
    std::optional<QString> m_idempotencyKey;
};
