#include "DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Core/AgentSettingsEditor.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Core/SelectedAgentSettings.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"

void DashboardViewModel::setUpAgentSettings()
{
    m_selectedAgent = new SelectedAgentSettings({[this] { return selectedAgentId(); },
                                                 [this](const QString &agentId) { setSelectedAgentId(agentId); },
                                                 [this] { loadAvailableAgents(); },
                                                 [this] { m_models->loadModelsForSettings(); },
                                                 [this](const QString &message) { showErrorMessage(message); }},
                                                this);
    m_createAgentSheet = newSubAgentsPage();

    connect(m_selectedAgent, &SelectedAgentSettings::openChanged, this, &DashboardViewModel::agentSettingsOpenChanged);
    // The panel edits one agent: picking another closes it.
    connect(sessionState(), &SessionNavigationState::selectedAgentIdChanged, this,
            [this] { setAgentSettingsOpen(false); });
    AgentSettingsEditor *editor = m_selectedAgent->editor();
    connect(sessionState(), &SessionNavigationState::availableAgentsChanged, editor,
            [this, editor] { editor->setAvailableAgents(sessionState()->availableAgents()); });
    ModelSettingsViewModel *models = m_models->state();
    connect(models, &ModelSettingsViewModel::availableModelsChanged, editor,
            [editor, models] { editor->setAvailableModels(models->availableModelsForSettings()); });
    editor->setAvailableAgents(sessionState()->availableAgents());
    editor->setAvailableModels(models->availableModelsForSettings());
}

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

SubAgentsPageModel *DashboardViewModel::newSubAgentsPage()
{
    auto *agents = new SubAgentsViewModel(
        m_orvaneService.data(), [](const QString &agentId) { return AgentWorkspaceLocator::resolve(agentId); },
        internalAgentIds);
    return new SubAgentsPageModel(agents, this);
}
