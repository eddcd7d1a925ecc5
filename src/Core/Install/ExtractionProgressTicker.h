#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

// Moves an installer's progress on while an extraction reports none of its own:
// from 0.2 by 0.05 a tick, stopping at its ceiling.
class ExtractionProgressTicker
{
public:
    using Tick = std::function<void(double progress)>;

    ExtractionProgressTicker(double ceiling, Tick onTick);
    ~ExtractionProgressTicker();

    void setInterval(std::chrono::milliseconds interval);
    void start();
    void stop();

private:
    double m_ceiling;
    Tick m_onTick;
    double m_value = 0;
    std::unique_ptr<QTimer> m_timer;
};
