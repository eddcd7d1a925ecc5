/*
 * Both accessors forward to the selected agent's settings object, so the dashboard keeps no open
 * flag of its own.
 */
#include "DashboardViewModel.h"

#include "Features/Agents/Core/SelectedAgentSettings.h"

bool DashboardViewModel::agentSettingsOpen() const
{
    return m_selectedAgent->isOpen();
}

void DashboardViewModel::setAgentSettingsOpen(bool open)
{
    m_selectedAgent->setOpen(open);
}
