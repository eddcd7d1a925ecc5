/*
 * Queues each callback with its due time and a weak pointer to the token it returns, so destroying
 * the token cancels the callback and advance runs those that have come due.
 */
#pragma once

#include "Features/Sessions/Services/SaveDebounceScheduler.h"

#include <QList>
#include <QPointer>

// A debounce clock that only moves when the test advances it.
class ManualDebounceClock final : public SaveDebounceScheduler
{
public:
    std::unique_ptr<QObject> schedule(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        auto token = std::make_unique<QObject>();
        m_pending.append({m_now + delay, QPointer<QObject>(token.get()), std::move(fire)});
        return token;
    }

    void advance(std::chrono::milliseconds step)
    {
        m_now += step;
        // Due items leave the queue before any of them fires, so a callback can schedule again
        // without disturbing this loop. What it adds waits for the next advance, even with a delay
        // of zero.
        QList<Pending> due;
        for (qsizetype i = 0; i < m_pending.size();) {
            if (m_pending[i].token && m_pending[i].due <= m_now) {
                due.append(m_pending.takeAt(i));
                continue;
            }
            ++i;
        }
        for (Pending &item : due) {
            // Checked again because an earlier callback of the same batch may have destroyed this
            // token.
            if (item.token)
                item.fire();
        }
    }

    int live() const
    {
        return std::count_if(m_pending.cbegin(), m_pending.cend(), [](const Pending &item) { return !item.token.isNull(); });
    }

private:
    struct Pending
    {
        std::chrono::milliseconds due;
        QPointer<QObject> token;
        std::function<void()> fire;
    };
    std::chrono::milliseconds m_now{0};
    QList<Pending> m_pending;
};
