/*
 * Makes the agents pages over the dashboard's service and hands them the internal agent ids to
 * filter by.
 */
#include "App/Composition/AgentsComposition.h"

#include "Features/Agents/Core/AgentPagesViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"

AgentPagesViewModel *makeAgentPages(DashboardViewModel *dashboard, QObject *owner)
{
    return new AgentPagesViewModel(dashboard->orvaneService(), DashboardViewModel::internalAgentIds, owner);
}
