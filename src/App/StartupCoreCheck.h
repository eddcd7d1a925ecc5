#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <utility>

// A start's core check (probe for the core, bring it to the shipped version,
// probe again), run once: begun before the window as soon as the user is
// found signed in, it is awaited by the first route and by the bundled-core
// check, so neither runs the commands again.
class StartupCoreCheck : public QObject
{
    Q_OBJECT

public:
    // `check` resolves to whether its first probe found a core.
    explicit StartupCoreCheck(std::function<QCoro::Task<bool>()> check, QObject *parent = nullptr);

    bool hasStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }
    // Begins the check unless it has begun.
    void start();
    // Begins the check if need be and resolves to whether it found a core;
    // at once when it has ended.
    QCoro::Task<bool> result();
    // True for the first caller only: the first route of a start takes the
    // check over; a rebuilt window content or a later sign-in probes afresh.
    bool claimForRoute() { return !std::exchange(m_claimed, true); }

Q_SIGNALS:
    void finished();

private:
    QCoro::Task<void> run();

    std::function<QCoro::Task<bool>()> m_check;
    bool m_started = false;
    bool m_finished = false;
    bool m_claimed = false;
    bool m_foundCore = false;
};
