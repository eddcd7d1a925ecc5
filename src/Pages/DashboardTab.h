#pragma once

#include "Pages/SettingsPageSection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <optional>

// The main window's pages and their plain facts (raw value, title, icon and
// the settings page that shows the same view), read from the page table in
// PageTable.cpp. Any feature can name a page through it without depending on
// the dashboard that shows them.
namespace DashboardTabs {
Q_NAMESPACE
QML_NAMED_ELEMENT(DashboardTab)

enum class DashboardTab {
    Chat,
    Status,
    Budget,
    Billing,
    Persona,
    SubAgents,
    Market,
    TasksLogs,
    Config,
    Skills,
    Models,
    Channels,
    Plugins,
    Logs,
};
Q_ENUM_NS(DashboardTab)

QString rawValue(DashboardTab tab);
// Exact match of a page's raw value, or of a raw value a page had before it
// was folded into another ("Outputs" is the chat, "Cron" the automation
// page); anything else is no page.
std::optional<DashboardTab> fromRawValue(const QString &raw);
QList<DashboardTab> allCases();
QString titleKey(DashboardTab tab);
QString displayedTitle(DashboardTab tab);
// The symbol a row naming the page shows.
QString icon(DashboardTab tab);
// The settings window shows these pages with the same view as the tab.
std::optional<SettingsPageSection> sharedSettingsSection(DashboardTab tab);
std::optional<DashboardTab> tabSharingSection(SettingsPageSection section);

// Whether a table of pages (rows with a `tab`) has one row per page, in the
// order of DashboardTab, so that a row is found by its page's value.
template <typename Rows>
constexpr bool rowsFollowTheTabs(const Rows &rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].tab != DashboardTab(i))
            return false;
    }
    return true;
}

} // namespace DashboardTabs

using DashboardTab = DashboardTabs::DashboardTab;
