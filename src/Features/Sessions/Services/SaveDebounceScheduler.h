#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// Runs a debounced save after its delay. Destroying the returned handle
// cancels it. Tests swap in a manual clock so nothing waits for real.
class SaveDebounceScheduler
{
public:
    virtual ~SaveDebounceScheduler() = default;
    virtual std::unique_ptr<QObject> schedule(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
};

// The real clock: a single-shot QTimer per pending save.
class TimerSaveDebounceScheduler final : public SaveDebounceScheduler
{
public:
    std::unique_ptr<QObject> schedule(std::chrono::milliseconds delay, std::function<void()> fire) override;
};
