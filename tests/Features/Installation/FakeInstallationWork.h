/*
 * Gives the wizard's view model a set of operations that count their calls and finish as a test
 * has scripted them. operations() binds lambdas to this object, so fields changed later still
 * affect the next call, and the object has to outlive every call made through them. Held
 * operations suspend on the released() signal, which release() emits.
 */
#pragma once

#include "Features/Installation/InstallationViewModel.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroSignal>

// Scripted stand-ins for the probe, the installers and the gateway
// controller behind the wizard. Outcomes are taken in order; when the script
// runs out, a step succeeds. A held operation waits for release().
class FakeInstallationWork : public QObject
{
    Q_OBJECT

public:
    using Outcome = InstallationViewModel::Outcome;

    std::optional<NodeInfo> node;
    bool orvanePresent = false;
    QStringList issues;
    bool diskSpaceMet = true;
    QList<Outcome> nodeOutcomes;
    QList<Outcome> orvaneOutcomes;
    QList<Outcome> startOutcomes;
    // gatewayIsRunning answers true from this check on (1-based); 0 = never.
    int runningFromCheck = 0;
    bool holdDetection = false;
    bool holdInstalls = false;
    bool holdStart = false;

    int detectNodeRuns = 0;
    int nodeRuns = 0;
    int orvaneRuns = 0;
    int startRuns = 0;
    int statusChecks = 0;
    int pauses = 0;

    // Wakes only the operations already waiting. One that starts later with its hold flag still
    // set needs another release().
    void release() { emit released(); }

    InstallationViewModel::Operations operations()
    {
        InstallationViewModel::Operations ops;
        ops.detectNode = [this] { ++detectNodeRuns; return waitIf(this, holdDetection); };
        ops.detectOrvane = [this] { return waitIf(this, false); };
        ops.nodeInfo = [this] { return node; };
        ops.hasOrvane = [this] { return orvanePresent; };
        ops.checkRequirements = [this] { return SystemEnvironment::Requirements{issues.isEmpty(), issues, diskSpaceMet}; };
        ops.installNode = [this] { ++nodeRuns; return outcome(this, &nodeOutcomes, holdInstalls); };
        ops.installOrvane = [this] { ++orvaneRuns; return outcome(this, &orvaneOutcomes, holdInstalls); };
        ops.startGateway = [this] { ++startRuns; return outcome(this, &startOutcomes, holdStart); };
        // The counter goes up on the left of the && so that every check counts. With
        // runningFromCheck 4, checks 1 to 3 answer false and the fourth true; with 0 the right
        // side keeps the answer false.
        ops.gatewayIsRunning = [this] { return running(++statusChecks >= runningFromCheck && runningFromCheck > 0); };
        // The requested time is ignored, so waits in the view model take no real time.
        ops.pause = [this](std::chrono::milliseconds) { ++pauses; return waitIf(this, false); };
        return ops;
    }

Q_SIGNALS:
    void released();

private:
    static QCoro::Task<void> waitIf(FakeInstallationWork *self, bool hold)
    {
        if (hold)
            co_await qCoro(self, &FakeInstallationWork::released);
    }

    static QCoro::Task<Outcome> outcome(FakeInstallationWork *self, QList<Outcome> *script, bool hold)
    {
        if (hold)
            co_await qCoro(self, &FakeInstallationWork::released);
        // The script is read after the hold, so an outcome added while the operation waits is
        // still used.
        co_return script->isEmpty() ? Outcome{} : script->takeFirst();
    }

    static QCoro::Task<bool> running(bool answer) { co_return answer; }
};
