/*
 * Turns a delay and a callback into one running, precise single-shot timer that the caller owns
 * and whose thread needs an event loop.
 */
#include "Features/Sessions/Services/SaveDebounceScheduler.h"

#include <QTimer>

std::unique_ptr<QObject> TimerSaveDebounceScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> fire)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(fire));
    timer->start(delay);
    return timer;
}
