/*
 * Starts a repeating timer in the constructor, so the first pass comes one interval after
 * creation.
 */
#include "Features/Collab/Services/ProgressMonitor.h"

ProgressMonitor::ProgressMonitor(std::chrono::milliseconds interval, std::function<void()> pass, QObject *parent)
    : QObject(parent)
    , m_pass(std::move(pass))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_pass(); });
    m_timer.start();
}
