/*
 * Decides which QML view and which view model the main window shows for a page, both from one
 * constant table. A lookup indexes the table by the tab's number, and pageModel then runs the
 * row's maker on the DashboardPages it is given, which builds the model or returns the one it has.
 * The table itself holds no objects. The feature headers are needed because a maker turns a view
 * model pointer into a QObject pointer, which takes the full class.
 */
#include "Features/Dashboard/DashboardPageViews.h"

#include "Features/Agents/Core/AgentPagesViewModel.h"
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"
#include "Features/Budget/ViewModels/BudgetPageViewModel.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Features/Settings/Account/BillingPageViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Status/ViewModels/LogsPageViewModel.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"

#include <array>

namespace DashboardPageViews {

namespace {

using PageModelMaker = QObject *(*)(const DashboardPages &pages);

struct PageRow
{
    DashboardTab tab;
    // Below the QML import root; empty: the page area shows no view of its own.
    const char *viewFile;
    // A plain function pointer, which a lambda without captures converts to, so the whole table
    // can be constexpr. Whatever a maker needs has to come through its argument. The persona and
    // sub-agents makers go through agentPages(), so asking for either one builds the agent pages
    // as well and needs their maker to be set.
    PageModelMaker pageModel;
};

constexpr PageModelMaker noPageModel = nullptr;

// One row per page, in the order of the enum.
constexpr std::array<PageRow, 14> pages = {{
    {DashboardTab::Chat, "", noPageModel},
    {DashboardTab::Status, "Zorvath/Features/Status/Views/StatusTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.statusPage(); }},
    {DashboardTab::Budget, "Zorvath/Features/Budget/Views/BudgetTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.budgetPage(); }},
    {DashboardTab::Billing, "Zorvath/Features/Settings/Account/BillingTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.billingPage(); }},
    {DashboardTab::Persona, "Zorvath/Features/Agents/Persona/PersonaTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.agentPages()->makePersonaViewModel(); }},
    {DashboardTab::SubAgents, "Zorvath/Features/Agents/SubAgents/SubAgentsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.agentPages()->makeSubAgentsPage(); }},
    {DashboardTab::Market, "Zorvath/Features/Agents/Marketplace/MarketplaceView.qml",
     [](const DashboardPages &p) -> QObject * { return p.marketPage(); }},
    {DashboardTab::TasksLogs, "Zorvath/Features/Cron/Views/CronTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.automationPage(); }},
    {DashboardTab::Config, "", noPageModel},
    {DashboardTab::Skills, "Zorvath/Features/Skills/Views/SkillsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.skillsPage(); }},
    {DashboardTab::Models, "Zorvath/Features/Settings/Views/ModelsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.modelsPage(); }},
    {DashboardTab::Channels, "Zorvath/Features/Channels/Views/ChannelsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.channelsPage(); }},
    {DashboardTab::Plugins, "Zorvath/Features/Plugins/Views/PluginsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.pluginsPage(); }},
    {DashboardTab::Logs, "Zorvath/Features/Status/Views/LogsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.logsPage(); }},
}};

// Lookups go by position, so a row out of place would give one page another page's view and model;
// this stops the build instead.
static_assert(DashboardTabs::rowsFollowTheTabs(pages), "the page table has one row per page, in the order of DashboardTab");

// There is no range check: the caller passes a real enum value, as DashboardPages::pageModel makes
// sure of for numbers from QML.
const PageRow &row(DashboardTab tab)
{
    return pages[std::size_t(tab)];
}

} // namespace

QString viewFile(DashboardTab tab)
{
    return QString::fromLatin1(row(tab).viewFile);
}

QObject *pageModel(DashboardTab tab, const DashboardPages &holder)
{
    // Rows with noPageModel, the chat and the configuration page, give null.
    const PageModelMaker make = row(tab).pageModel;
    return make ? make(holder) : nullptr;
}

} // namespace DashboardPageViews
