#include "Features/Dashboard/DashboardTab.h"

#include "Localization/I18n.h"

#include <array>

namespace DashboardTabs {

namespace {

struct TabFacts
{
    const char *rawValue;
    const char *titleKey;
    std::optional<SettingsPageSection> sharedSection;
};

constexpr std::array<TabFacts, 16> tabs = {{
    {"Chat", "dashboard.tab.chat", std::nullopt},
    {"Status", "dashboard.tab.status", SettingsPageSection::Status},
    {"Budget", "dashboard.tab.budget", SettingsPageSection::Budget},
    {"Billing", "dashboard.tab.billing", std::nullopt},
    {"Persona", "dashboard.tab.persona", std::nullopt},
    {"Multi-Agent", "dashboard.tab.subAgents", std::nullopt},
    {"AgentsMarket", "dashboard.tab.market", std::nullopt},
    {"Automation", "dashboard.tab.automation", std::nullopt},
    {"Configuration", "dashboard.tab.configuration", std::nullopt},
    {"Skills", "dashboard.tab.skills", std::nullopt},
    {"Models", "dashboard.tab.models", SettingsPageSection::Models},
    {"Outputs", "dashboard.tab.chat", std::nullopt},
    {"Channels", "dashboard.tab.channels", SettingsPageSection::Channels},
    {"Plugins", "dashboard.tab.plugins", std::nullopt},
    {"Cron", "dashboard.tab.cron", std::nullopt},
    {"Logs", "dashboard.tab.logs", SettingsPageSection::Logs},
}};

const TabFacts &facts(DashboardTab tab)
{
    return tabs[std::size_t(tab)];
}

} // namespace

QString rawValue(DashboardTab tab)
{
    return QString::fromLatin1(facts(tab).rawValue);
}

std::optional<DashboardTab> fromRawValue(const QString &raw)
{
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (raw == QLatin1String(tabs[i].rawValue))
            return DashboardTab(i);
    }
    return std::nullopt;
}

QList<DashboardTab> allCases()
{
    QList<DashboardTab> all;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        all.append(DashboardTab(i));
    return all;
}

QString titleKey(DashboardTab tab)
{
    return QString::fromLatin1(facts(tab).titleKey);
}

QString displayedTitle(DashboardTab tab)
{
    return I18n::t(titleKey(tab));
}

std::optional<SettingsPageSection> sharedSettingsSection(DashboardTab tab)
{
    return facts(tab).sharedSection;
}

std::optional<DashboardTab> tabSharingSection(SettingsPageSection section)
{
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].sharedSection == section)
            return DashboardTab(i);
    }
    return std::nullopt;
}

} // namespace DashboardTabs
