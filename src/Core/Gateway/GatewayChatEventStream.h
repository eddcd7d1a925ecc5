#pragma once

#include "GatewayChatEvent.h"

#include <QObject>
#include <QUuid>
#include <QCoro/QCoroTask>

#include <deque>
#include <memory>
#include <optional>

class GatewayChatEventHub;

// One subscriber's events, newest 128 kept. Dropping the stream ends the
// subscription; the hub ends the stream after a run's terminal event.
class GatewayChatEventStream : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t bufferLimit = 128;

    ~GatewayChatEventStream() override;

    // The next event, or nothing once the stream has ended and is drained.
    QCoro::Task<std::optional<GatewayChatEvent>> next();
    // The next buffered event without waiting.
    std::optional<GatewayChatEvent> takeNext();

    bool isFinished() const { return m_finished; }
    QString subscriberId() const { return m_subscriberId; }

Q_SIGNALS:
    // Posted after events arrive or the stream ends.
    void changed();

private:
    friend class GatewayChatEventHub;
    GatewayChatEventStream(std::weak_ptr<GatewayChatEventHub> hub, const QString &subscriberId, const QUuid &token);

    void yield(const GatewayChatEvent &event);
    void finish();
    void notify();

    std::weak_ptr<GatewayChatEventHub> m_hub;
    QString m_subscriberId;
    QUuid m_token;
    std::deque<GatewayChatEvent> m_buffer;
    bool m_finished = false;
    bool m_notifyPosted = false;
};
