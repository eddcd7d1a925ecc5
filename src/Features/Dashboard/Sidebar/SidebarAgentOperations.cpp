/*
 * Deletes an agent by running a shell command, then reloads the agent list and reports success
 * only if the id is no longer in it.
 */
#include "Features/Dashboard/Sidebar/SidebarAgentOperations.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"
#include "Platform/ShellQuote.h"


namespace {
constexpr double agentCommandTimeoutSeconds = 30;
}

SidebarAgentOperations::SidebarAgentOperations(DashboardViewModel *dashboard, SessionNavigationState *navigation,
                                               OrvaneService *service, QObject *parent)
    : QObject(parent)
    , m_dashboard(dashboard)
    , m_navigation(navigation)
    , m_service(service)
{
}

bool SidebarAgentOperations::isListed(const QString &agentId) const
{
    const AgentOptionList agents = m_navigation->availableAgents();
    return std::any_of(agents.cbegin(), agents.cend(), [&](const AgentOption &agent) { return agent.id == agentId; });
}

// The id is taken by value because the coroutine still needs it after suspending. An id that was
// not listed to begin with also ends in success.
QCoro::Task<std::expected<void, QString>> SidebarAgentOperations::deleteAgent(QString agentId)
{
    QPointer<SidebarAgentOperations> self(this);
    OrvaneService *service = m_dashboard ? m_service.data() : nullptr;
    if (!service)
        co_return std::unexpected(I18n::t("subAgents.error.noCore"));
    const QString command = QStringLiteral("orvane agents delete %1 --force --json 2>&1").arg(shellQuote(agentId));
    // The command's own result is not used; the list read below decides.
    co_await service->runCommandDetailed(command, agentCommandTimeoutSeconds);
    // Either object may be destroyed during the wait. self is tested first, since m_dashboard is a
    // member of this object. The empty error leaves no text to show.
    if (!self || !m_dashboard)
        co_return std::unexpected(QString());
    m_dashboard->loadAvailableAgents();
    if (isListed(agentId))
        co_return std::unexpected(I18n::format("subAgents.error.stillExists", std::nullopt, {agentId}));
    co_return {};
}
