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

PersonaViewModel *AgentPagesViewModel::personaPage()
{
    if (!m_personaPage)
        m_personaPage = new PersonaViewModel(AgentWorkspaceLocator::resolve(QStringLiteral("main")), this);
    return m_personaPage;
}

SubAgentsPageModel *AgentPagesViewModel::subAgentsPage()
{
    if (!m_subAgentsPage) {
        auto *agents = new SubAgentsViewModel(
            m_orvaneService.data(), [](const QString &agentId) { return AgentWorkspaceLocator::resolve(agentId); },
            m_internalAgentIds);
        m_subAgentsPage = new SubAgentsPageModel(agents, this);
    }
    return m_subAgentsPage;
}
