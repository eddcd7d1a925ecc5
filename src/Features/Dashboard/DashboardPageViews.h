#pragma once

#include "Features/Settings/Views/SettingsPageSection.h"
#include "Pages/DashboardTab.h"

#include <QObject>
#include <QString>

#include <optional>

class DashboardPages;

// What the main window shows for each page of DashboardTab: its view file,
// its page model and the settings page that shows the same view. These name
// the features' views, so they sit here above the features.
namespace DashboardPageViews {

// The page's view below the QML import root ("Zorvath/Features/…/…View.qml");
// empty for the chat, the settings shell and pages not built yet.
QString viewFile(DashboardTab tab);
// What the page's view takes as `page`, made by the holder on first use.
QObject *pageModel(DashboardTab tab, const DashboardPages &pages);
// The settings window shows these pages with the same view as the tab.
std::optional<SettingsPageSection> sharedSettingsSection(DashboardTab tab);
std::optional<DashboardTab> tabSharingSection(SettingsPageSection section);

} // namespace DashboardPageViews
