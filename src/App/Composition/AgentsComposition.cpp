#include "App/Composition/AgentsComposition.h"

#include "Features/Agents/Core/AgentPagesViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"

AgentPagesViewModel *makeAgentPages(OrvaneService *service, QObject *owner)
{
    return new AgentPagesViewModel(service, DashboardViewModel::internalAgentIds, owner);
}
