#pragma once

#include "Features/Settings/Views/SettingsPageSection.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DashboardPages;

// The main window's pages. Everything the window knows of a page — its raw
// value, title, icon, view file, page model and the settings page that shows
// the same view — is one row of the page table in DashboardTab.cpp.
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
// The page's view below the QML import root ("Zorvath/Features/…/…View.qml");
// empty for the chat, the settings shell and pages not built yet.
QString viewFile(DashboardTab tab);
// What the page's view takes as `page`, made by the holder on first use.
QObject *pageModel(DashboardTab tab, const DashboardPages &pages);
// The settings window shows these pages with the same view as the tab.
std::optional<SettingsPageSection> sharedSettingsSection(DashboardTab tab);
std::optional<DashboardTab> tabSharingSection(SettingsPageSection section);

} // namespace DashboardTabs

using DashboardTab = DashboardTabs::DashboardTab;
