#include "DashboardViewModel.h"

#include "Features/Agents/Core/SelectedAgentSettings.h"

AgentSettingsEditor *DashboardViewModel::agentSettings() const
{
    return m_selectedAgent->editor();
}

bool DashboardViewModel::agentSettingsOpen() const
{
    return m_selectedAgent->isOpen();
}

void DashboardViewModel::setAgentSettingsOpen(bool open)
{
    m_selectedAgent->setOpen(open);
}
