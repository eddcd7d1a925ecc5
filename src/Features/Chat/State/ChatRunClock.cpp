/*
 * Reads the UTC system time and arms single-shot QTimers for deadlines, splitting waits too long
 * for one timer.
 */
#include "Features/Chat/State/ChatRunClock.h"

#include <QTimer>

#include <algorithm>
#include <limits>

QDateTime ChatRunClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

void ChatRunClock::wakeAt(const QDateTime &deadline, QObject *context, std::function<void()> wake)
{
    // QTimer takes an int of milliseconds; far deadlines re-arm until reached.
    const qint64 remaining = std::max<qint64>(0, now().msecsTo(deadline));
    // The int limit of 2147483647 ms is about 24.9 days, so a 30-day deadline takes one full timer
    // and a second of about 5.1 days.
    const int interval = int(std::min<qint64>(remaining, std::numeric_limits<int>::max()));
    if (remaining > interval) {
        QTimer::singleShot(interval, context, [this, deadline, context, wake = std::move(wake)]() mutable {
            wakeAt(deadline, context, std::move(wake));
        });
        return;
    }
    QTimer::singleShot(interval, context, std::move(wake));
}

ChatRunClock &ChatRunClock::system()
{
    static ChatRunClock clock;
    return clock;
}
