/*
 * Shares one run of an asynchronous check among its callers through flags and a signal.
 */
#include "App/StartupCoreCheck.h"

#include <QPointer>

#include <QCoroSignal>

StartupCoreCheck::StartupCoreCheck(std::function<QCoro::Task<bool>()> check, QObject *parent)
    : QObject(parent)
    , m_check(std::move(check))
{
}

void StartupCoreCheck::start()
{
    if (std::exchange(m_started, true))
        return;
    run();
}

QCoro::Task<void> StartupCoreCheck::run()
{
    // The object may be deleted during the await, so members are touched only after this guard is
    // tested.
    QPointer<StartupCoreCheck> self(this);
    const bool found = co_await m_check();
    if (!self)
        co_return;
    m_foundCore = found;
    m_finished = true;
    emit finished();
}

QCoro::Task<bool> StartupCoreCheck::result()
{
    QPointer<StartupCoreCheck> self(this);
    start();
    // A check that ends inside start() has already emitted, so waiting then would miss the signal.
    if (!m_finished)
        co_await qCoro(this, &StartupCoreCheck::finished);
    co_return self && m_foundCore;
}
