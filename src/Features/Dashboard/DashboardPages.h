#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AgentPagesViewModel;
class BudgetPageViewModel;
class ChannelsPageViewModel;
class ChatPageViewModel;
class CollabPanelViewModel;
class CronPageViewModel;
class LogsPageViewModel;
class ModelsPageViewModel;
class PluginListViewModel;
class PluginsPageViewModel;
class SkillsPageViewModel;
class ProviderSettingsForm;
class StatusPageViewModel;
Q_MOC_INCLUDE("Features/Agents/Core/AgentPagesViewModel.h")
Q_MOC_INCLUDE("Features/Budget/ViewModels/BudgetPageViewModel.h")
Q_MOC_INCLUDE("Features/Channels/ViewModels/ChannelsPageViewModel.h")
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatPageViewModel.h")
Q_MOC_INCLUDE("Features/Cron/ViewModels/CronPageViewModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginListViewModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginsPageViewModel.h")
Q_MOC_INCLUDE("Features/Settings/ViewModels/ModelsPageViewModel.h")
Q_MOC_INCLUDE("Features/Settings/ViewModels/ProviderSettingsForm.h")
Q_MOC_INCLUDE("Features/Status/ViewModels/LogsPageViewModel.h")
Q_MOC_INCLUDE("Features/Status/ViewModels/StatusPageViewModel.h")
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelViewModel.h")
Q_MOC_INCLUDE("Features/Skills/ViewModels/SkillsPageViewModel.h")

// The window's pages, one view model each. The app builds them with the
// operations they need from their host; the page area hands each page view
// its own. They outlive the views, so a page's state survives a change of
// language.
class DashboardPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app's service container")
    Q_PROPERTY(StatusPageViewModel *statusPage READ statusPage CONSTANT)
    Q_PROPERTY(LogsPageViewModel *logsPage READ logsPage CONSTANT)
    Q_PROPERTY(CronPageViewModel *cronPage READ cronPage CONSTANT)
    Q_PROPERTY(ChannelsPageViewModel *channelsPage READ channelsPage CONSTANT)
    Q_PROPERTY(BudgetPageViewModel *budgetPage READ budgetPage CONSTANT)
    // The gateway and providers pages edit this one form.
    Q_PROPERTY(ProviderSettingsForm *settingsForm READ settingsForm CONSTANT)
    Q_PROPERTY(ModelsPageViewModel *modelsPage READ modelsPage CONSTANT)
    Q_PROPERTY(ChatPageViewModel *chatPage READ chatPage CONSTANT)
    Q_PROPERTY(AgentPagesViewModel *agentPages READ agentPages CONSTANT)
    // The installed plugins and the catalog, for every page that shows or installs plugins.
    Q_PROPERTY(PluginListViewModel *plugins READ plugins CONSTANT)
    // The plugins page, with a plugin list of its own.
    Q_PROPERTY(PluginsPageViewModel *pluginsPage READ pluginsPage CONSTANT)
    // The collaboration panel beside the page area.
    Q_PROPERTY(CollabPanelViewModel *collabPanel READ collabPanel CONSTANT)
    Q_PROPERTY(SkillsPageViewModel *skillsPage READ skillsPage CONSTANT)

public:
    struct Pages
    {
        StatusPageViewModel *status = nullptr;
        LogsPageViewModel *logs = nullptr;
        CronPageViewModel *cron = nullptr;
        ChannelsPageViewModel *channels = nullptr;
        BudgetPageViewModel *budget = nullptr;
        ProviderSettingsForm *settingsForm = nullptr;
        ModelsPageViewModel *models = nullptr;
        ChatPageViewModel *chat = nullptr;
        AgentPagesViewModel *agents = nullptr;
        PluginListViewModel *plugins = nullptr;
        PluginsPageViewModel *pluginsPage = nullptr;
        CollabPanelViewModel *collabPanel = nullptr;
        SkillsPageViewModel *skillsPage = nullptr;
    };
    // The pages are built with this holder as their parent.
    using Builder = std::function<Pages(QObject *owner)>;

    explicit DashboardPages(const Builder &build, QObject *parent = nullptr);

    StatusPageViewModel *statusPage() const { return m_pages.status; }
    LogsPageViewModel *logsPage() const { return m_pages.logs; }
    CronPageViewModel *cronPage() const { return m_pages.cron; }
    ChannelsPageViewModel *channelsPage() const { return m_pages.channels; }
    BudgetPageViewModel *budgetPage() const { return m_pages.budget; }
    ProviderSettingsForm *settingsForm() const { return m_pages.settingsForm; }
    ModelsPageViewModel *modelsPage() const { return m_pages.models; }
    ChatPageViewModel *chatPage() const { return m_pages.chat; }
    AgentPagesViewModel *agentPages() const { return m_pages.agents; }
    PluginListViewModel *plugins() const { return m_pages.plugins; }
    PluginsPageViewModel *pluginsPage() const { return m_pages.pluginsPage; }
    CollabPanelViewModel *collabPanel() const { return m_pages.collabPanel; }
    SkillsPageViewModel *skillsPage() const { return m_pages.skillsPage; }

private:
    Pages m_pages;
};
