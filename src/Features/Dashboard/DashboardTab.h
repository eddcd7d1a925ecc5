#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The main window's pages; the raw values are the names the app stores.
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

} // namespace DashboardTabs

using DashboardTab = DashboardTabs::DashboardTab;
