/*
 * Drives made-up progress from a repeating timer: start() goes back to the start value, and each
 * timeout adds a step, reports it and then checks the ceiling.
 */
#include "ExtractionProgressTicker.h"

#include <QTimer>

namespace {
constexpr double startValue = 0.2;
constexpr double step = 0.05;
}

ExtractionProgressTicker::ExtractionProgressTicker(double ceiling, Tick onTick)
    : m_ceiling(ceiling)
    , m_onTick(std::move(onTick))
    , m_timer(std::make_unique<QTimer>())
{
    m_timer->setInterval(std::chrono::milliseconds(500));
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
        // Added before the report, so the first tick says 0.25, not 0.2.
        m_value += step;
        m_onTick(m_value);
        if (m_value >= m_ceiling)
            stop();
    });
}

// Defined here because QTimer is incomplete in the header.
ExtractionProgressTicker::~ExtractionProgressTicker() = default;

void ExtractionProgressTicker::setInterval(std::chrono::milliseconds interval)
{
    m_timer->setInterval(interval);
}

void ExtractionProgressTicker::start()
{
    m_value = startValue;
    m_timer->start();
}

void ExtractionProgressTicker::stop()
{
    m_timer->stop();
}
