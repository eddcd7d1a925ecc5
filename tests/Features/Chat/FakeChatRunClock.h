#pragma once

#include "Features/Chat/State/ChatRunClock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

// A clock that moves only when the test advances it. Wake-ups that fall due
// are delivered on the next turn of the event loop, like a real timer.
class FakeChatRunClock : public ChatRunClock
{
public:
    explicit FakeChatRunClock(QDateTime start = QDateTime::fromString(QStringLiteral("2026-01-01T12:00:00Z"), Qt::ISODate))
        : m_now(start)
    {
    }

    QDateTime now() const override { return m_now; }

    void wakeAt(const QDateTime &deadline, QObject *context, std::function<void()> wake) override
    {
        m_pending.append({deadline, context, std::move(wake)});
        deliverDue();
    }

    void advance(double seconds)
    {
        m_now = m_now.addMSecs(qint64(seconds * 1000.0));
        deliverDue();
    }

    qsizetype pendingCount() const { return m_pending.size(); }

private:
    struct Wake
    {
        QDateTime deadline;
        QPointer<QObject> context;
        std::function<void()> wake;
    };

    void deliverDue()
    {
        for (qsizetype i = 0; i < m_pending.size();) {
            if (m_pending[i].deadline > m_now) {
                ++i;
                continue;
            }
            Wake due = m_pending.takeAt(i);
            if (due.context)
                QTimer::singleShot(0, due.context.data(), due.wake);
        }
    }

    QDateTime m_now;
    QList<Wake> m_pending;
};
