#pragma once

#include "SafeGatewayConfigurationStep.h"
#include "SafeGatewayRepairOutcome.h"

#include <QString>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

// Brings the two gateway settings of session isolation into force through
// the core's CLI, then asks the gateway for a safe restart and verifies it.
// It holds no service, only the two capabilities it is given.
class SafeGatewayRepairCoordinator
{
public:
    using RunCommand = std::function<QCoro::Task<std::optional<QString>>(const QString &line, double timeoutSeconds)>;
    using WaitForRecovery = std::function<QCoro::Task<bool>()>;

    static constexpr const char *versionCommand = "orvane --version 2>&1";
    static constexpr const char *restartHelpCommand = "orvane gateway restart --help 2>&1";
    static constexpr const char *readDeferralCommand = "orvane config get gateway.reload.deferralTimeoutMs --json 2>&1";
    static constexpr const char *writeDeferralCommand =
        "orvane config set gateway.reload.deferralTimeoutMs 0 --strict-json 2>&1";
    static constexpr const char *readDMScopeCommand = "orvane config get session.dmScope --json 2>&1";
    static constexpr const char *writeDMScopeCommand =
        "orvane config set session.dmScope '\"per-channel-peer\"' --strict-json 2>&1";
    static constexpr const char *safeRestartCommand = "orvane gateway restart --safe --json 2>&1";
    static constexpr const char *channelStatusCommand = "orvane channels status 2>&1 | sed 's/\\x1b\\[[0-9;]*m//g'";

    SafeGatewayRepairCoordinator(RunCommand runCommand, WaitForRecovery waitForRecovery);

    QCoro::Task<SafeGatewayRepairOutcome> repair();
    QCoro::Task<std::optional<SafeGatewayConfigurationStep>> ensureDeferralTimeout();
    QCoro::Task<std::optional<SafeGatewayConfigurationStep>> ensureDMScope();
    QCoro::Task<bool> currentConfigurationIsVerified();

private:
    // Runs a line wrapped to report its exit status; the output of a
    // successful run, none for any failure.
    QCoro::Task<std::optional<QString>> runChecked(const QString &command, double timeoutSeconds);

    RunCommand m_runCommand;
    WaitForRecovery m_waitForRecovery;
};
