#pragma once

#include "Pages/DashboardTab.h"

#include <QObject>
#include <QString>

class DashboardPages;

// What the main window shows for each page of DashboardTab: its view file
// and its page model. These name the features' views, so they sit here
// above the features.
namespace DashboardPageViews {

// The page's view below the QML import root ("Zorvath/Features/…/…View.qml");
// empty for the chat, the settings shell and pages not built yet.
QString viewFile(DashboardTab tab);
// What the page's view takes as `page`, made by the holder on first use.
QObject *pageModel(DashboardTab tab, const DashboardPages &pages);

} // namespace DashboardPageViews
