/*
 * Asks the command executor for the paths of node and orvane, and for orvane's version, in
 * coroutines that count themselves as running checks. Results are stored only after the last
 * await, so the earlier values stay readable during a check until endCheck announces the new ones.
 */
#include "App/AppEnvironmentProbe.h"

#include "Core/Command/CommandExecutor.h"

AppEnvironmentProbe::AppEnvironmentProbe(CommandExecutor *commandExecutor, QObject *parent)
    : QObject(parent)
    , m_commandExecutor(commandExecutor)
{
}

QCoro::Task<void> AppEnvironmentProbe::detectNode()
{
    QPointer<AppEnvironmentProbe> self(this);
    beginCheck();
    std::optional<QString> path;
    if (m_commandExecutor)
        path = co_await m_commandExecutor->getCommandPath(QStringLiteral("node"));
    if (!self)
        co_return;
    m_nodePath = path.value_or(QString());
    endCheck();
}

QCoro::Task<void> AppEnvironmentProbe::detectOrvane()
{
    // The probe may be destroyed while a lookup is awaited; this guard tells so before a member is
    // touched.
    QPointer<AppEnvironmentProbe> self(this);
    beginCheck();
    std::optional<QString> path;
    std::optional<QString> version;
    if (m_commandExecutor) {
        path = co_await m_commandExecutor->getCommandPath(QStringLiteral("orvane"));
        // `self` is tested first because m_commandExecutor is itself a member of the probe.
        if (self && path && m_commandExecutor)
            version = co_await m_commandExecutor->getCommandVersion(QStringLiteral("orvane"), QStringLiteral("--version"));
    }
    if (!self)
        co_return;
    m_orvanePath = path.value_or(QString());
    m_orvaneVersion = version.value_or(QString()).trimmed();
    endCheck();
}

void AppEnvironmentProbe::beginCheck()
{
    ++m_checks;
    emit changed();
}

void AppEnvironmentProbe::endCheck()
{
    m_checks = std::max(m_checks - 1, 0);
    emit changed();
}
