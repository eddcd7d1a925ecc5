#pragma once

#include <QDateTime>

#include <functional>

class QObject;

// Time as the run timers see it. Tests swap in a clock they advance by hand,
// so hour-long deadlines pass in milliseconds.
class ChatRunClock
{
public:
    virtual ~ChatRunClock() = default;

    virtual QDateTime now() const;
    // Calls `wake` on the main thread once `deadline` has passed, never from
    // inside this call; nothing happens when `context` is gone by then.
    virtual void wakeAt(const QDateTime &deadline, QObject *context, std::function<void()> wake);

    static ChatRunClock &system();
};
