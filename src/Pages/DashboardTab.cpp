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
};

// One row per page, in the order of the enum.
constexpr std::array<PageRow, 14> pages = {{
    {DashboardTab::Chat, "Chat", "dashboard.tab.chat", "bubble.left.fill"},
    {DashboardTab::Status, "Status", "dashboard.tab.status", "speedometer"},
    {DashboardTab::Budget, "Budget", "dashboard.tab.budget", "dollarsign.gauge.chart.lefthalf.righthalf"},
    {DashboardTab::Billing, "Billing", "dashboard.tab.billing", "creditcard"},
    {DashboardTab::Persona, "Persona", "dashboard.tab.persona", "person.text.rectangle"},
    {DashboardTab::SubAgents, "Multi-Agent", "dashboard.tab.subAgents", "person.2"},
    {DashboardTab::Market, "AgentsMarket", "dashboard.tab.market", "storefront"},
    {DashboardTab::TasksLogs, "Automation", "dashboard.tab.automation", "clock.badge"},
    {DashboardTab::Config, "Configuration", "dashboard.tab.configuration", "gearshape"},
    {DashboardTab::Skills, "Skills", "dashboard.tab.skills", "wand.and.sparkles"},
    {DashboardTab::Models, "Models", "dashboard.tab.models", "cpu"},
    {DashboardTab::Channels, "Channels", "dashboard.tab.channels", "bubble.left.and.bubble.right"},
    {DashboardTab::Plugins, "Plugins", "dashboard.tab.plugins", "powerplug.portrait"},
    {DashboardTab::Logs, "Logs", "dashboard.tab.logs", "doc.text"},
}};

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

} // namespace DashboardTabs
