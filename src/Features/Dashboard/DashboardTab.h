#pragma once

#include "Features/Settings/Views/SettingsPageSection.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The main window's pages. Everything the window knows of a page — its raw
// value, its title and the settings page that shows the same view — is one
// row of the facts table in DashboardTab.cpp.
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
    Outputs,
    Channels,
    Plugins,
    Cron,
    Logs,
};
Q_ENUM_NS(DashboardTab)

QString rawValue(DashboardTab tab);
// Exact match of one of the sixteen raw values; anything else is no page.
std::optional<DashboardTab> fromRawValue(const QString &raw);
QList<DashboardTab> allCases();
QString titleKey(DashboardTab tab);
QString displayedTitle(DashboardTab tab);
// The settings window shows these pages with the same view as the tab.
std::optional<SettingsPageSection> sharedSettingsSection(DashboardTab tab);
std::optional<DashboardTab> tabSharingSection(SettingsPageSection section);

} // namespace DashboardTabs

using DashboardTab = DashboardTabs::DashboardTab;
