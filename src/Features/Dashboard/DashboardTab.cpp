/*
 * Holds the main window's page table and answers questions about a page from it. Going from a tab
 * to its facts is an index by enum value, while going back, from a raw value or a settings
 * section, is a scan in row order. A compile-time check keeps the rows and the enum in step.
 * Titles are kept as translation keys and view models come from the DashboardPages passed in, so
 * the table is constant and no state is kept here.
 */
#include "Features/Dashboard/DashboardTab.h"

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
#include "Localization/I18n.h"

#include <array>

namespace DashboardTabs {

namespace {

using PageModelMaker = QObject *(*)(const DashboardPages &pages);

struct PageRow
{
    DashboardTab tab;
    // The text fromRawValue matches, which can differ from the enum's name: SubAgents is
    // "Multi-Agent" and TasksLogs is "Automation". After renaming one, text written earlier is
    // only understood if the old value joins formerPages.
    const char *rawValue;
    const char *titleKey;
    const char *icon;
    // Below the QML import root; empty: the page area shows no view of its own.
    const char *viewFile;
    // A plain function pointer keeps the table constexpr, so the lambdas in the rows cannot
    // capture anything.
    PageModelMaker pageModel;
    // A settings section should stand in one row only, since tabSharingSection stops at the first
    // match.
    std::optional<SettingsPageSection> sharedSection;
};

constexpr PageModelMaker noPageModel = nullptr;

// One row per page, in the order of the enum.
constexpr std::array<PageRow, 14> pages = {{
    {DashboardTab::Chat, "Chat", "dashboard.tab.chat", "bubble.left.fill", "", noPageModel, std::nullopt},
    {DashboardTab::Status, "Status", "dashboard.tab.status", "speedometer", "Zorvath/Features/Status/Views/StatusTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.statusPage(); }, SettingsPageSection::Status},
    {DashboardTab::Budget, "Budget", "dashboard.tab.budget", "dollarsign.gauge.chart.lefthalf.righthalf",
     "Zorvath/Features/Budget/Views/BudgetTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.budgetPage(); }, SettingsPageSection::Budget},
    {DashboardTab::Billing, "Billing", "dashboard.tab.billing", "creditcard",
     "Zorvath/Features/Settings/Account/BillingTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.billingPage(); }, std::nullopt},
    {DashboardTab::Persona, "Persona", "dashboard.tab.persona", "person.text.rectangle",
     "Zorvath/Features/Agents/Persona/PersonaTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.agentPages()->makePersonaViewModel(); }, std::nullopt},
    {DashboardTab::SubAgents, "Multi-Agent", "dashboard.tab.subAgents", "person.2",
     "Zorvath/Features/Agents/SubAgents/SubAgentsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.agentPages()->makeSubAgentsPage(); }, std::nullopt},
    {DashboardTab::Market, "AgentsMarket", "dashboard.tab.market", "storefront",
     "Zorvath/Features/Agents/Marketplace/MarketplaceView.qml",
     [](const DashboardPages &p) -> QObject * { return p.marketPage(); }, std::nullopt},
    {DashboardTab::TasksLogs, "Automation", "dashboard.tab.automation", "clock.badge",
     "Zorvath/Features/Cron/Views/CronTabView.qml", [](const DashboardPages &p) -> QObject * { return p.cronPage(); },
     std::nullopt},
    {DashboardTab::Config, "Configuration", "dashboard.tab.configuration", "gearshape", "", noPageModel, std::nullopt},
    {DashboardTab::Skills, "Skills", "dashboard.tab.skills", "wand.and.sparkles",
     "Zorvath/Features/Skills/Views/SkillsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.skillsPage(); }, std::nullopt},
    {DashboardTab::Models, "Models", "dashboard.tab.models", "cpu", "Zorvath/Features/Settings/Views/ModelsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.modelsPage(); }, SettingsPageSection::Models},
    {DashboardTab::Channels, "Channels", "dashboard.tab.channels", "bubble.left.and.bubble.right",
     "Zorvath/Features/Channels/Views/ChannelsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.channelsPage(); }, SettingsPageSection::Channels},
    {DashboardTab::Plugins, "Plugins", "dashboard.tab.plugins", "powerplug.portrait",
     "Zorvath/Features/Plugins/Views/PluginsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.pluginsPage(); }, std::nullopt},
    {DashboardTab::Logs, "Logs", "dashboard.tab.logs", "doc.text", "Zorvath/Features/Status/Views/LogsTabView.qml",
     [](const DashboardPages &p) -> QObject * { return p.logsPage(); }, SettingsPageSection::Logs},
}};

// Compares each row's tab with its position: Budget placed in row 1 fails, because DashboardTab(1)
// is Status. Leaving out the last row fails too, as the array then ends in a zeroed row that reads
// as Chat at position 13. The loop counts rows and not enum values, so a page added to the enum
// also needs a row and a larger array size.
constexpr bool rowsFollowTheEnum()
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].tab != DashboardTab(i))
            return false;
    }
    return true;
}
static_assert(rowsFollowTheEnum(), "the page table has one row per page, in the order of DashboardTab");

// Raw values of pages folded into another one, still read.
struct FormerPage
{
    const char *rawValue;
    DashboardTab tab;
};
// These are searched after the current raw values, so an entry equal to a current one would never
// be reached.
constexpr std::array<FormerPage, 2> formerPages = {{{"Outputs", DashboardTab::Chat}, {"Cron", DashboardTab::TasksLogs}}};

const PageRow &row(DashboardTab tab)
{
    // Unchecked index, so the tab has to be a real enum value and not a number cast without a
    // range check.
    return pages[std::size_t(tab)];
}

} // namespace

QString rawValue(DashboardTab tab)
{
    return QString::fromLatin1(row(tab).rawValue);
}

// Reading and writing back can change the text: "Cron" matches no current row, is found among the
// former pages as TasksLogs, and rawValue then gives "Automation". The match is case-sensitive, so
// "chat" gives nothing.
std::optional<DashboardTab> fromRawValue(const QString &raw)
{
    for (const PageRow &page : pages) {
        if (raw == QLatin1String(page.rawValue))
            return page.tab;
    }
    for (const FormerPage &former : formerPages) {
        if (raw == QLatin1String(former.rawValue))
            return former.tab;
    }
    return std::nullopt;
}

// The order is that of the table, and so that of the enum.
QList<DashboardTab> allCases()
{
    QList<DashboardTab> all;
    for (const PageRow &page : pages)
        all.append(page.tab);
    return all;
}

QString titleKey(DashboardTab tab)
{
    return QString::fromLatin1(row(tab).titleKey);
}

QString displayedTitle(DashboardTab tab)
{
    // Translated at each call, so nothing here has to be renewed when the language changes.
    return I18n::t(titleKey(tab));
}

QString icon(DashboardTab tab)
{
    return QString::fromLatin1(row(tab).icon);
}

QString viewFile(DashboardTab tab)
{
    return QString::fromLatin1(row(tab).viewFile);
}

QObject *pageModel(DashboardTab tab, const DashboardPages &holder)
{
    const PageModelMaker make = row(tab).pageModel;
    // The chat and configuration rows have no maker and give null.
    return make ? make(holder) : nullptr;
}

std::optional<SettingsPageSection> sharedSettingsSection(DashboardTab tab)
{
    return row(tab).sharedSection;
}

std::optional<DashboardTab> tabSharingSection(SettingsPageSection section)
{
    for (const PageRow &page : pages) {
        // An empty optional never equals a section, so rows without a shared section are passed
        // over. Billing, for example, can never be the answer.
        if (page.sharedSection == section)
            return page.tab;
    }
    return std::nullopt;
}

} // namespace DashboardTabs
