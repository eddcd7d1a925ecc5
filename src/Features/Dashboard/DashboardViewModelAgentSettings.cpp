#include "DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Core/AgentSettingsEditor.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"

void DashboardViewModel::setUpAgentSettings()
{
    AgentSettingsEditor::Operations operations;
    operations.record = [this]() -> const SubAgentInfo * {
        return m_selectedAgentDetail ? &*m_selectedAgentDetail : nullptr;
    };
    operations.binding = [this](const SubAgentInfo::WorkspaceFile &file) { return selectedAgentFileBinding(&file); };
    operations.save = [this](const SubAgentInfo::WorkspaceFile &file) { return saveSelectedAgentFile(&file); };
    operations.updateModel = [this](const QString &model) { return updateAgentModel(model); };
    operations.openAgent = [this](const QString &agentId) {
        setSelectedAgentId(agentId);
        loadSelectedAgentDetail();
    };
    operations.reloadAgents = [this] { loadAvailableAgents(); };
    operations.loadModels = [this] { m_models->loadModelsForSettings(); };
    operations.resolveWorkspace = [](const QString &agentId) { return AgentWorkspaceLocator::resolve(agentId); };
    m_agentSettings = new AgentSettingsEditor(std::move(operations), ModelOptionListModel::ValueField::RuntimeId, this);
    m_createAgentSheet = newSubAgentsPage();

    connect(this, &DashboardViewModel::selectedAgentDetailChanged, m_agentSettings, &AgentSettingsEditor::recordChanged);
    // The panel edits one agent: picking another closes it.
    connect(sessionState(), &SessionNavigationState::selectedAgentIdChanged, this,
            [this] { setAgentSettingsOpen(false); });
    connect(sessionState(), &SessionNavigationState::availableAgentsChanged, m_agentSettings,
            [this] { m_agentSettings->setAvailableAgents(sessionState()->availableAgents()); });
    ModelSettingsViewModel *models = m_models->state();
    connect(models, &ModelSettingsViewModel::availableModelsChanged, m_agentSettings,
            [this, models] { m_agentSettings->setAvailableModels(models->availableModelsForSettings()); });
    m_agentSettings->setAvailableAgents(sessionState()->availableAgents());
    m_agentSettings->setAvailableModels(models->availableModelsForSettings());
}

SubAgentsPageModel *DashboardViewModel::newSubAgentsPage()
{
    auto *agents = new SubAgentsViewModel(
        m_orvaneService.data(), [](const QString &agentId) { return AgentWorkspaceLocator::resolve(agentId); },
        internalAgentIds);
    return new SubAgentsPageModel(agents, this);
}
