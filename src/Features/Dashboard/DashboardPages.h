#pragma once

#include "Pages/DashboardTab.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AgentPagesViewModel;
class BillingPageViewModel;
class BudgetPageViewModel;
class ChannelsPageViewModel;
class ChatPageViewModel;
class CollabPanelViewModel;
class CronPageViewModel;
class LogsPageViewModel;
class MarketplaceViewModel;
class ModelsPageViewModel;
class PluginListViewModel;
class PluginsPageViewModel;
class SkillsPageViewModel;
class ProviderSettingsForm;
class StatusPageViewModel;
Q_MOC_INCLUDE("Features/Agents/Core/AgentPagesViewModel.h")
Q_MOC_INCLUDE("Features/Agents/Marketplace/MarketplaceViewModel.h")
Q_MOC_INCLUDE("Features/Budget/ViewModels/BudgetPageViewModel.h")
Q_MOC_INCLUDE("Features/Channels/ViewModels/ChannelsPageViewModel.h")
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatPageViewModel.h")
Q_MOC_INCLUDE("Features/Cron/ViewModels/CronPageViewModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginListViewModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginsPageViewModel.h")
Q_MOC_INCLUDE("Features/Settings/Account/BillingPageViewModel.h")
Q_MOC_INCLUDE("Features/Settings/ViewModels/ModelsPageViewModel.h")
Q_MOC_INCLUDE("Features/Settings/ViewModels/ProviderSettingsForm.h")
Q_MOC_INCLUDE("Features/Status/ViewModels/LogsPageViewModel.h")
Q_MOC_INCLUDE("Features/Status/ViewModels/StatusPageViewModel.h")
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelViewModel.h")
Q_MOC_INCLUDE("Features/Skills/ViewModels/SkillsPageViewModel.h")

// The window's pages, one view model each. The app says how to build each
// one with the operations it needs from its host; a page's view model is
// built the first time it is asked for (its view opening, or a page that
// shows its data), so a start builds none it does not show. The page area
// hands each page view its own. They outlive the views, so a page's state
// survives a change of language.
class DashboardPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app's service container")
    Q_PROPERTY(StatusPageViewModel *statusPage READ statusPage CONSTANT)
    Q_PROPERTY(LogsPageViewModel *logsPage READ logsPage CONSTANT)
    // The Automation page (DashboardTab::TasksLogs) shows the scheduled jobs.
    Q_PROPERTY(CronPageViewModel *automationPage READ automationPage CONSTANT)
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
    Q_PROPERTY(MarketplaceViewModel *marketPage READ marketPage CONSTANT)
    Q_PROPERTY(BillingPageViewModel *billingPage READ billingPage CONSTANT)

public:
    // Builds one page with this holder as its parent; it may ask the holder
    // for the pages it shows data of.
    template <typename Page>
    using Maker = std::function<Page *(DashboardPages &pages)>;

    struct Makers
    {
        Maker<StatusPageViewModel> status;
        Maker<LogsPageViewModel> logs;
        Maker<CronPageViewModel> automation;
        Maker<ChannelsPageViewModel> channels;
        Maker<BudgetPageViewModel> budget;
        Maker<ProviderSettingsForm> settingsForm;
        Maker<ModelsPageViewModel> models;
        Maker<ChatPageViewModel> chat;
        Maker<AgentPagesViewModel> agents;
        Maker<PluginListViewModel> plugins;
        Maker<PluginsPageViewModel> pluginsPage;
        Maker<CollabPanelViewModel> collabPanel;
        Maker<SkillsPageViewModel> skillsPage;
        Maker<MarketplaceViewModel> marketPage;
        Maker<BillingPageViewModel> billingPage;
    };

    explicit DashboardPages(Makers makers, QObject *parent = nullptr);

    StatusPageViewModel *statusPage() const { return made(m_pages.status, m_makers.status); }
    LogsPageViewModel *logsPage() const { return made(m_pages.logs, m_makers.logs); }
    CronPageViewModel *automationPage() const { return made(m_pages.automation, m_makers.automation); }
    ChannelsPageViewModel *channelsPage() const { return made(m_pages.channels, m_makers.channels); }
    BudgetPageViewModel *budgetPage() const { return made(m_pages.budget, m_makers.budget); }
    ProviderSettingsForm *settingsForm() const { return made(m_pages.settingsForm, m_makers.settingsForm); }
    ModelsPageViewModel *modelsPage() const { return made(m_pages.models, m_makers.models); }
    ChatPageViewModel *chatPage() const { return made(m_pages.chat, m_makers.chat); }
    AgentPagesViewModel *agentPages() const { return made(m_pages.agents, m_makers.agents); }
    PluginListViewModel *plugins() const { return made(m_pages.plugins, m_makers.plugins); }
    PluginsPageViewModel *pluginsPage() const { return made(m_pages.pluginsPage, m_makers.pluginsPage); }
    CollabPanelViewModel *collabPanel() const { return made(m_pages.collabPanel, m_makers.collabPanel); }
    SkillsPageViewModel *skillsPage() const { return made(m_pages.skillsPage, m_makers.skillsPage); }
    MarketplaceViewModel *marketPage() const { return made(m_pages.marketPage, m_makers.marketPage); }
    BillingPageViewModel *billingPage() const { return made(m_pages.billingPage, m_makers.billingPage); }

    // What the page's view takes as `page`, by the page table; none for a
    // page without a view of its own, or a number that is no page.
    Q_INVOKABLE QObject *pageModel(int tab) const;

private:
    struct Pages
    {
        StatusPageViewModel *status = nullptr;
        LogsPageViewModel *logs = nullptr;
        CronPageViewModel *automation = nullptr;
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
        MarketplaceViewModel *marketPage = nullptr;
        BillingPageViewModel *billingPage = nullptr;
    };

    template <typename Page>
    Page *made(Page *&page, const Maker<Page> &make) const
    {
        if (!page && make)
            page = make(const_cast<DashboardPages &>(*this));
        return page;
    }

    Makers m_makers;
    mutable Pages m_pages;
};
