/*
 * Holds the facts of every page of both windows in one constant table and finds a page's row by
 * its tab or its settings section. Tabs index the table directly, while sections go through
 * sectionRows, a second array built from the table by the compiler. Two static_asserts check the
 * layout both look-ups depend on, so a misplaced, missing or doubled row stops the build.
 */
#include "Pages/PageTable.h"

#include <array>
#include <cstddef>

namespace PageTable {

namespace {

using Tab = DashboardTab;
using Section = SettingsPageSection;

// These two fill the empty half of a row, so the table says in words which window lacks the page.
constexpr std::optional<AsTab> settingsOnly = std::nullopt;
constexpr std::optional<AsSection> mainWindowOnly = std::nullopt;
// These two stand for the last field of AsSection, which isFramed() hands out.
constexpr bool framed = true;
constexpr bool ownLayout = false;

// The main window's pages first, in the order of DashboardTab, then the
// pages only the settings show. Each window's texts and icons stay its own.
constexpr std::array<Page, 19> pages = {{
    {AsTab{Tab::Chat, "Chat", "dashboard.tab.chat", "bubble.left.fill"}, mainWindowOnly},
    {AsTab{Tab::Status, "Status", "dashboard.tab.status", "speedometer"},
     AsSection{Section::Status, "status", "Status", "chart.bar.fill", "settings.group.system", ownLayout}},
    {AsTab{Tab::Budget, "Budget", "dashboard.tab.budget", "dollarsign.gauge.chart.lefthalf.righthalf"},
     AsSection{Section::Budget, "budget", "Budget", "dollarsign.gauge.chart.lefthalf.righthalf",
               "settings.group.configuration", ownLayout}},
    {AsTab{Tab::Billing, "Billing", "dashboard.tab.billing", "creditcard"}, mainWindowOnly},
    {AsTab{Tab::Persona, "Persona", "dashboard.tab.persona", "person.text.rectangle"}, mainWindowOnly},
    {AsTab{Tab::SubAgents, "Multi-Agent", "dashboard.tab.subAgents", "person.2"}, mainWindowOnly},
    {AsTab{Tab::Market, "AgentsMarket", "dashboard.tab.market", "storefront"}, mainWindowOnly},
    {AsTab{Tab::TasksLogs, "Automation", "dashboard.tab.automation", "clock.badge"}, mainWindowOnly},
    {AsTab{Tab::Config, "Configuration", "dashboard.tab.configuration", "gearshape"}, mainWindowOnly},
    {AsTab{Tab::Skills, "Skills", "dashboard.tab.skills", "wand.and.sparkles"}, mainWindowOnly},
    {AsTab{Tab::Models, "Models", "dashboard.tab.models", "cpu"},
     AsSection{Section::Models, "models", "Models", "cube.fill", "settings.group.advanced", ownLayout}},
    {AsTab{Tab::Channels, "Channels", "dashboard.tab.channels", "bubble.left.and.bubble.right"},
     AsSection{Section::Channels, "channels", "Channels", "bubble.left.and.bubble.right.fill", "settings.group.advanced",
               ownLayout}},
    {AsTab{Tab::Plugins, "Plugins", "dashboard.tab.plugins", "powerplug.portrait"}, mainWindowOnly},
    {AsTab{Tab::Logs, "Logs", "dashboard.tab.logs", "doc.text"},
     AsSection{Section::Logs, "logs", "Logs", "doc.text.magnifyingglass", "settings.group.advanced", ownLayout}},
    {settingsOnly, AsSection{Section::Profile, "profile", "Profile", "person.crop.circle", "settings.group.account", framed}},
    {settingsOnly,
     AsSection{Section::Preferences, "preferences", "Preferences", "paintbrush.pointed", "settings.group.account", framed}},
    // Not the main window's persona page: another view, of every agent's files.
    {settingsOnly,
     AsSection{Section::Persona, "persona", "Persona", "person.text.rectangle", "settings.group.account", framed}},
    {settingsOnly, AsSection{Section::Gateway, "gateway", "Gateway", "network", "settings.group.configuration", framed}},
    {settingsOnly, AsSection{Section::Provider, "provider", "Providers", "cpu", "settings.group.configuration", framed}},
}};

// Both counts rest on Logs being the last enumerator of its enum: 14 tabs and 10 sections. A new
// enumerator has to go before it.
constexpr std::size_t tabCount = std::size_t(Tab::Logs) + 1;
constexpr std::size_t sectionCount = std::size_t(Section::Logs) + 1;

constexpr bool tabsLeadInTheirOrder()
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Rows 0 to 13 need a tab equal to their index, and rows 14 to 18 must have none. The
        // first test fails on an empty half before the second could dereference it.
        if (pages[i].asTab.has_value() != (i < tabCount) || (i < tabCount && pages[i].asTab->tab != Tab(i)))
            return false;
    }
    return true;
}
static_assert(tabsLeadInTheirOrder(), "the page table starts with one row per tab, in the order of DashboardTab");

// The row of each settings page, by the page's value.
constexpr std::array<std::size_t, sectionCount> sectionRows = [] {
    std::array<std::size_t, sectionCount> rows{};
    // pages.size(), here 19, is no row's index, so it marks a section that no row has claimed.
    rows.fill(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Status, the second row, stores 1, and Profile, the first settings-only row, stores 14. A
        // section named twice would keep the later row.
        if (pages[i].asSection)
            rows[std::size_t(pages[i].asSection->section)] = i;
    }
    return rows;
}();

// No section may be left without a row, and the rows naming a section must number exactly 10.
// Together these rule out doubles, which the first check alone would miss because a later row
// overwrites an earlier one.
constexpr bool everySectionHasOneRow()
{
    std::size_t named = 0;
    for (const Page &row : pages)
        named += row.asSection.has_value() ? 1 : 0;
    for (std::size_t row : sectionRows) {
        if (row == pages.size())
            return false;
    }
    return named == sectionCount;
}
static_assert(everySectionHasOneRow(), "every SettingsPageSection stands in exactly one row of the page table");

} // namespace

const Page &page(DashboardTab tab)
{
    // The tab's value is its row index: Models is 10 and stands in row 10.
    return pages[std::size_t(tab)];
}

const Page &page(SettingsPageSection section)
{
    // Sections have an order of their own, hence the detour: Models is 7 among them, and
    // sectionRows[7] is 10.
    return pages[sectionRows[std::size_t(section)]];
}

} // namespace PageTable
