#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <memory>

// Waits for work on the event loop instead of for time, so a test behaves
// alike on an idle fast machine and a loaded slow one.
namespace PendingEvents {

// Runs what is queued on this thread now (queued calls, zero-delay timers)
// and what that queues in turn, a fixed number of passes deep. Work on other
// threads is not waited for: wait for its result instead.
inline void runChains(int passes = 10)
{
    for (int pass = 0; pass < passes; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Returns once every call queued to `receiver` before this one has run; false
// when that takes longer than `timeoutMs`.
inline bool waitForQueuedCalls(QObject *receiver, int timeoutMs = 5000)
{
    const auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(receiver, [reached] { *reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([reached] { return *reached; }, timeoutMs);
}

} // namespace PendingEvents
