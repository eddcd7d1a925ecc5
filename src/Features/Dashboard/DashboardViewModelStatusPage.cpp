// What the status page loads, and the logs page's buttons.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Status/Models/GatewayLogExport.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Localization/I18n.h"

#include <QDateTime>
#include <QUrl>

// Each load starts before any is awaited, so their commands run side by side.
QCoro::Task<> DashboardViewModel::loadStatusCards()
{
    auto sessions = loadSessionsSummary();
    auto jobs = loadCronJobs();
    co_await std::move(sessions);
    co_await std::move(jobs);
}

void DashboardViewModel::refreshGatewayLogs()
{
    loadGatewayLogs();
}

QString DashboardViewModel::gatewayLogsExportFileName() const
{
    return GatewayLogExport::suggestedFileName(QDateTime::currentDateTimeUtc());
}

bool DashboardViewModel::exportGatewayLogs(const QUrl &target)
{
    if (!target.isLocalFile() || !GatewayLogExport::write(m_gatewayLogs, target.toLocalFile()))
        return false;
    showSuccessMessage(I18n::t(QStringLiteral("dashboard.logs.toast.exported")));
    return true;
}

void DashboardViewModel::openGatewayLogFile()
{
    if (m_orvaneService)
        m_orvaneService->openLogs();
}
