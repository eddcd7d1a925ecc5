#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>

// A one-shot answer a suspended request waits on. The first resume wins; the
// waiter continues from the event loop, never inside the path that resumed it.
template<typename T>
class GatewayReply
{
public:
    GatewayReply()
        : m_state(std::make_shared<State>())
    {
    }

    // Returns false when the reply had already been given.
    bool resume(T value) const
    {
        if (m_state->value)
            return false;
        m_state->value = std::move(value);
        if (const std::coroutine_handle<> waiter = std::exchange(m_state->waiter, {})) {
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            else
                waiter.resume();
        }
        return true;
    }

    bool await_ready() const noexcept { return m_state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) const noexcept { m_state->waiter = waiter; }
    T await_resume() const { return *m_state->value; }

private:
    struct State
    {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};
