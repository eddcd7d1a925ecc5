#pragma once

#include <QList>
#include <QString>

class TestHome;

// The jobs the stand-in launchctl keeps loaded in a test home. When it goes,
// every one of them is booted out and waited for, so a test that stops
// half-way, failed or not, leaves no gateway running for the next.
class StandInLaunchJobs
{
public:
    explicit StandInLaunchJobs(const TestHome &home);
    ~StandInLaunchJobs();
    StandInLaunchJobs(const StandInLaunchJobs &) = delete;
    StandInLaunchJobs &operator=(const StandInLaunchJobs &) = delete;

    QStringList labels() const;
    // The supervisor and program of each loaded job that has them.
    QList<qint64> processIds() const;
    void bootOutAll() const;

private:
    QString stateFolder() const;

    const TestHome &m_home;
};
