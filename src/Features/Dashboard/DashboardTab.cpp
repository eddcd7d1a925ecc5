#include "Features/Dashboard/DashboardTab.h"

#include <array>

namespace DashboardTabs {

namespace {
constexpr std::array<const char *, 16> rawValues = {
    "Chat",   "Status", "Budget",   "Billing",  "Persona", "Multi-Agent", "AgentsMarket", "Automation",
    "Configuration", "Skills", "Models", "Outputs", "Channels", "Plugins", "Cron", "Logs",
};
}

QString rawValue(DashboardTab tab)
{
    return QString::fromLatin1(rawValues[std::size_t(tab)]);
}

std::optional<DashboardTab> fromRawValue(const QString &raw)
{
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (raw == QLatin1String(rawValues[i]))
            return DashboardTab(i);
    }
    return std::nullopt;
}

QList<DashboardTab> allCases()
{
    QList<DashboardTab> tabs;
    for (std::size_t i = 0; i < rawValues.size(); ++i)
        tabs.append(DashboardTab(i));
    return tabs;
}

} // namespace DashboardTabs
