/*
 * Answers questions about a main window page from its row in the page table, so a page's texts and
 * icon are changed there, not here. Titles pass through I18n on the way out.
 */
#include "Pages/DashboardTab.h"

#include "Localization/I18n.h"
#include "Pages/PageTable.h"

#include <array>

namespace DashboardTabs {

namespace {

// Raw values of pages folded into another one, still read.
struct FormerPage
{
    const char *rawValue;
    DashboardTab tab;
};
constexpr std::array<FormerPage, 2> formerPages = {{{"Outputs", DashboardTab::Chat}, {"Cron", DashboardTab::TasksLogs}}};

const PageTable::AsTab &named(DashboardTab tab)
{
    // Dereferenced unchecked: a static_assert beside the table proves that each tab has a row with
    // this half filled.
    return *PageTable::page(tab).asTab;
}

} // namespace

QString rawValue(DashboardTab tab)
{
    return QString::fromLatin1(named(tab).rawValue);
}

std::optional<DashboardTab> fromRawValue(const QString &raw)
{
    for (DashboardTab tab : allCases()) {
        if (raw == QLatin1String(named(tab).rawValue))
            return tab;
    }
    // Current names come first. "Cron" matches none of them and gives TasksLogs, whose own raw
    // value is "Automation".
    for (const FormerPage &former : formerPages) {
        if (raw == QLatin1String(former.rawValue))
            return former.tab;
    }
    return std::nullopt;
}

QList<DashboardTab> allCases()
{
    QList<DashboardTab> all;
    // Relies on Logs being the last enumerator and on values without gaps.
    for (int tab = 0; tab <= int(DashboardTab::Logs); ++tab)
        all.append(DashboardTab(tab));
    return all;
}

QString titleKey(DashboardTab tab)
{
    return QString::fromLatin1(named(tab).titleKey);
}

QString displayedTitle(DashboardTab tab)
{
    return I18n::t(titleKey(tab));
}

QString icon(DashboardTab tab)
{
    return QString::fromLatin1(named(tab).icon);
}

std::optional<SettingsPageSection> sharedSettingsSection(DashboardTab tab)
{
    // Persona has none: the settings page of that name is a separate row with another view.
    const auto &inSettings = PageTable::page(tab).asSection;
    return inSettings ? std::optional(inSettings->section) : std::nullopt;
}

std::optional<DashboardTab> tabSharingSection(SettingsPageSection section)
{
    const auto &inMainWindow = PageTable::page(section).asTab;
    return inMainWindow ? std::optional(inMainWindow->tab) : std::nullopt;
}

} // namespace DashboardTabs
