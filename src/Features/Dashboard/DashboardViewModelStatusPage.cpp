// The status page's operations and the logs page's buttons.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Core/Install/SystemEnvironment.h"
#include "Features/Status/Models/GatewayLogExport.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Localization/I18n.h"

#include <QDateTime>
#include <QUrl>

void DashboardViewModel::setUpStatusPage()
{
    StatusPageOperations operations;
    operations.startService = [this] { return startService(); };
    operations.stopService = [this] { return stopService(); };
    operations.restartService = [this] { return restartService(); };
    operations.safeRepairService = [this] { return safeRepairService(); };
    operations.forceRepairService = [this] { return forceRepairService(); };
    operations.loadCards = [this] { return loadStatusCards(); };
    operations.loadBudgets = [this] { return loadBudgets(); };
    m_statusPage = new StatusPageViewModel(m_statusSummaryViewModel, qobject_cast<SystemEnvironment *>(m_systemEnvironment),
                                           std::move(operations), this);
    m_statusPage->follow(m_orvaneService);
    connect(this, &DashboardViewModel::isPerformingActionChanged, m_statusPage,
            [this] { m_statusPage->setPerformingAction(m_isPerformingAction); });
    connect(this, &DashboardViewModel::budgetSnapshotsChanged, m_statusPage,
            [this] { m_statusPage->setBudgetSnapshots(m_budgetSnapshots); });
}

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
