#pragma once

class AgentPagesViewModel;
class DashboardViewModel;
class QObject;

// The agents pages over the core's agents, the app's internal ones left out.
AgentPagesViewModel *makeAgentPages(DashboardViewModel *dashboard, QObject *owner);
