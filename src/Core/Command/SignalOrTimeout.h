#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

// co_await SignalOrTimeout(sender, &Sender::signal, limit) resumes once,
// from the event loop: true when the signal came first, false when the limit
// passed first (or the sender is gone). Both hooks hang on a context object
// that dies with the wait, so the one that lost, even when its call is
// already queued, never runs afterwards.
template<typename Sender, typename Signal>
class SignalOrTimeout
{
public:
    SignalOrTimeout(Sender *sender, Signal signal, std::chrono::milliseconds limit)
        : m_sender(sender)
        , m_signal(signal)
        , m_limit(limit)
    {
    }
    // Moved only before the wait begins (the coroutine may keep its own copy).
    SignalOrTimeout(SignalOrTimeout &&) = default;

    bool await_ready() const noexcept { return m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Queued both ways: the waiter never resumes inside the sender's own
        // emission, where it could delete the sender.
        QObject::connect(m_sender.data(), m_signal, m_context.get(), [this, waiter] { settle(true, waiter); },
                         Qt::QueuedConnection);
        auto *timer = new QTimer(m_context.get());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, m_context.get(), [this, waiter] { settle(false, waiter); },
                         Qt::QueuedConnection);
        timer->start(m_limit);
    }

    bool await_resume() const noexcept { return m_signalled; }

private:
    void settle(bool signalled, std::coroutine_handle<> waiter)
    {
        if (m_settled)
            return;
        m_settled = true;
        m_signalled = signalled;
        waiter.resume();
    }

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::chrono::milliseconds m_limit;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    bool m_settled = false;
    bool m_signalled = false;
};
