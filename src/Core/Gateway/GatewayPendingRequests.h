#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

// Waiters of one kind of request by request id, safe to use from any thread.
// Each entry is taken out exactly once: by its answer, its time-out or a
// failed send.
template<typename Pending>
class GatewayPendingRequests
{
public:
    // Stores `pending` and returns the waiter it displaced under the same id.
    std::optional<Pending> insert(const QString &requestId, Pending pending)
    {
        QMutexLocker locker(&m_lock);
        std::optional<Pending> displaced = takeLocked(requestId);
        m_requests.insert(requestId, std::move(pending));
        return displaced;
    }

    std::optional<Pending> take(const QString &requestId)
    {
        QMutexLocker locker(&m_lock);
        return takeLocked(requestId);
    }

private:
    std::optional<Pending> takeLocked(const QString &requestId)
    {
        const auto it = m_requests.find(requestId);
        if (it == m_requests.end())
            return std::nullopt;
        Pending pending = std::move(*it);
        m_requests.erase(it);
        return pending;
    }

    QMutex m_lock;
    QHash<QString, Pending> m_requests;
};
