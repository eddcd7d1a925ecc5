/*
 * Creates the page models on demand and owns them as their QObject parent. Each call retires the
 * model of the same kind handed out before it, so a caller must not hold on to an earlier pointer.
 */
#include "Features/Agents/Core/AgentPagesViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"

AgentPagesViewModel::AgentPagesViewModel(OrvaneService *orvaneService, QSet<QString> internalAgentIds, QObject *parent)
    : QObject(parent)
    , m_orvaneService(orvaneService)
    , m_internalAgentIds(std::move(internalAgentIds))
{
}

PersonaViewModel *AgentPagesViewModel::makePersonaViewModel()
{
    // Deletion waits for the event loop, so bindings still using the old model don't lose it in
    // the middle of this call. The QPointer is null if that model has already gone.
    if (m_personaViewModel)
        m_personaViewModel->deleteLater();
    m_personaViewModel = new PersonaViewModel(AgentWorkspaceLocator::resolve(QStringLiteral("main")), this);
    return m_personaViewModel;
}

SubAgentsPageModel *AgentPagesViewModel::makeSubAgentsPage()
{
    if (m_subAgentsPage)
        m_subAgentsPage->deleteLater();
    auto *agents = new SubAgentsViewModel(
        m_orvaneService.data(), [](const QString &agentId) { return AgentWorkspaceLocator::resolve(agentId); },
        m_internalAgentIds);
    m_subAgentsPage = new SubAgentsPageModel(agents, this);
    return m_subAgentsPage;
}
