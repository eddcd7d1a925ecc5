#include "Pages/DashboardTab.h"

#include "Localization/I18n.h"

#include <array>

namespace DashboardTabs {

namespace {

struct PageRow
{
    DashboardTab tab;
    const char *rawValue;
    const char *titleKey;
    const char *icon;
    std::optional<SettingsPageSection> sharedSection;
};

// One row per page, in the order of the enum.
constexpr std::array<PageRow, 14> pages = {{
    {DashboardTab::Chat, "Chat", "dashboard.tab.chat", "bubble.left.fill", std::nullopt},
    {DashboardTab::Status, "Status", "dashboard.tab.status", "speedometer", SettingsPageSection::Status},
    {DashboardTab::Budget, "Budget", "dashboard.tab.budget", "dollarsign.gauge.chart.lefthalf.righthalf",
     SettingsPageSection::Budget},
    {DashboardTab::Billing, "Billing", "dashboard.tab.billing", "creditcard", std::nullopt},
    {DashboardTab::Persona, "Persona", "dashboard.tab.persona", "person.text.rectangle", std::nullopt},
    {DashboardTab::SubAgents, "Multi-Agent", "dashboard.tab.subAgents", "person.2", std::nullopt},
    {DashboardTab::Market, "AgentsMarket", "dashboard.tab.market", "storefront", std::nullopt},
    {DashboardTab::TasksLogs, "Automation", "dashboard.tab.automation", "clock.badge", std::nullopt},
    {DashboardTab::Config, "Configuration", "dashboard.tab.configuration", "gearshape", std::nullopt},
    {DashboardTab::Skills, "Skills", "dashboard.tab.skills", "wand.and.sparkles", std::nullopt},
    {DashboardTab::Models, "Models", "dashboard.tab.models", "cpu", SettingsPageSection::Models},
    {DashboardTab::Channels, "Channels", "dashboard.tab.channels", "bubble.left.and.bubble.right",
     SettingsPageSection::Channels},
    {DashboardTab::Plugins, "Plugins", "dashboard.tab.plugins", "powerplug.portrait", std::nullopt},
    {DashboardTab::Logs, "Logs", "dashboard.tab.logs", "doc.text", SettingsPageSection::Logs},
}};

static_assert(rowsFollowTheTabs(pages), "the page table has one row per page, in the order of DashboardTab");

// Raw values of pages folded into another one, still read.
struct FormerPage
{
    const char *rawValue;
    DashboardTab tab;
};
constexpr std::array<FormerPage, 2> formerPages = {{{"Outputs", DashboardTab::Chat}, {"Cron", DashboardTab::TasksLogs}}};

const PageRow &row(DashboardTab tab)
{
    return pages[std::size_t(tab)];
}

} // namespace

QString rawValue(DashboardTab tab)
{
    return QString::fromLatin1(row(tab).rawValue);
}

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
    return I18n::t(titleKey(tab));
}

QString icon(DashboardTab tab)
{
    return QString::fromLatin1(row(tab).icon);
}

std::optional<SettingsPageSection> sharedSettingsSection(DashboardTab tab)
{
    return row(tab).sharedSection;
}

std::optional<DashboardTab> tabSharingSection(SettingsPageSection section)
{
    for (const PageRow &page : pages) {
        if (page.sharedSection == section)
            return page.tab;
    }
    return std::nullopt;
}

} // namespace DashboardTabs
