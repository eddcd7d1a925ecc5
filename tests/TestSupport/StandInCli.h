#pragma once

#include "StandInLaunchJobs.h"

#include <QByteArray>
#include <QString>

class TestHome;

// Makes the stand-in core CLI look installed inside a TestHome, the way the
// app finds a real one: ~/.npm-global/lib/node_modules/orvane links to
// tools/orvane-core, and ~/.npm-global/bin/orvane and bin/skills link to its
// orvane.mjs and skills.mjs, as the core bundle lays them out.
// Also puts tools/launchctl at the front of PATH while it lives, and boots out
// the jobs loaded through it when it goes.
class StandInCli
{
public:
    explicit StandInCli(const TestHome &home);
    ~StandInCli();
    StandInCli(const StandInCli &) = delete;
    StandInCli &operator=(const StandInCli &) = delete;

    QString cliPath() const;        // ~/.npm-global/bin/orvane
    QString entryScriptPath() const; // ~/.npm-global/lib/node_modules/orvane/orvane.mjs

    // ~/.orvane/node/bin/node as a link to the machine's node, so lines that
    // prefer the dedicated runtime use it.
    bool linkDedicatedNode() const;

    static QString coreSourceFolder();
    static QString launchctlFolder();
    // Whether the stand-in exists in this checkout (for QSKIP).
    static bool isAvailable();

private:
    const TestHome &m_home;
    QByteArray m_previousPath;
    StandInLaunchJobs m_jobs;
};
