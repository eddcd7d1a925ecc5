#pragma once

class AgentPagesViewModel;
class OrvaneService;
class QObject;

// The agents pages over the core's agents, the app's internal ones left out.
AgentPagesViewModel *makeAgentPages(OrvaneService *service, QObject *owner);
