#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The main window's pages and their plain facts (raw value, title, icon), one
// row each in the page table in DashboardTab.cpp. Any feature can name a page
// through it without depending on the dashboard that shows them.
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

} // namespace DashboardTabs

using DashboardTab = DashboardTabs::DashboardTab;
