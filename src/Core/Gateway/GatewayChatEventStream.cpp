/*
 * Buffers one subscriber's events between the hub, which pushes them, and a coroutine or direct
 * caller that takes them out. Arrivals and the end of the stream share one posted wake-up, after
 * which the reader checks the buffer again.
 */
#include "GatewayChatEventStream.h"

#include "GatewayChatEventHub.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

GatewayChatEventStream::GatewayChatEventStream(std::weak_ptr<GatewayChatEventHub> hub, const QString &subscriberId,
                                               const QUuid &token)
    : m_hub(std::move(hub))
    , m_subscriberId(subscriberId)
    , m_token(token)
{
}

GatewayChatEventStream::~GatewayChatEventStream()
{
    // After `finish` the hub pointer is empty and there is nothing left to remove.
    if (const auto hub = m_hub.lock())
        hub->removeContinuation(m_subscriberId, m_token);
}

QCoro::Task<std::optional<GatewayChatEvent>> GatewayChatEventStream::next()
{
    QPointer<GatewayChatEventStream> self(this);
    while (m_buffer.empty() && !m_finished) {
        co_await qCoro(this, &GatewayChatEventStream::changed);
        // The stream may be destroyed while the coroutine is suspended, so this check must come
        // before any member is read again.
        if (!self)
            co_return std::nullopt;
    }
    co_return takeNext();
}

std::optional<GatewayChatEvent> GatewayChatEventStream::takeNext()
{
    if (m_buffer.empty())
        return std::nullopt;
    GatewayChatEvent event = std::move(m_buffer.front());
    m_buffer.pop_front();
    return event;
}

void GatewayChatEventStream::yield(const GatewayChatEvent &event)
{
    if (m_finished)
        return;
    // A slow reader loses its oldest events, never blocks the producer.
    if (m_buffer.size() == bufferLimit)
        m_buffer.pop_front();
    m_buffer.push_back(event);
    notify();
}

void GatewayChatEventStream::finish()
{
    if (m_finished)
        return;
    // Events already buffered stay readable; `next` returns nothing only after they are drained.
    m_finished = true;
    m_hub.reset();
    notify();
}

void GatewayChatEventStream::notify()
{
    // Several events arriving before the event loop runs cause a single `changed`.
    if (m_notifyPosted)
        return;
    m_notifyPosted = true;
    // Posted, so a consumer never runs inside the socket's receive path.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so an event added by a slot posts a new wake-up.
            m_notifyPosted = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}
