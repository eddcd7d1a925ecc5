// The gateway log of the logs page.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"

#include <QTimer>

namespace {

constexpr int gatewayLogLineCount = 200;

} // namespace

// ---- The gateway log ----

QCoro::Task<> DashboardViewModel::loadGatewayLogs()
{
    QPointer<DashboardViewModel> self(this);
    QPointer<OrvaneService> service(m_orvaneService);
    if (!service)
        co_return;
    m_isLoadingLogs = true;
    Q_EMIT gatewayLogsChanged();
    auto read = service->readGatewayLogs(gatewayLogLineCount);
    const QStringList lines = co_await std::move(read);
    if (!self)
        co_return;
    m_gatewayLogs = lines;
    m_isLoadingLogs = false;
    Q_EMIT gatewayLogsChanged();
}

void DashboardViewModel::startLogRefresh(double intervalSeconds, QObject *view)
{
    stopLogRefresh();
    loadGatewayLogs();
    m_logRefreshTimer = new QTimer(this);
    m_logRefreshTimer->setInterval(int(intervalSeconds * 1000));
    connect(m_logRefreshTimer, &QTimer::timeout, this, [this] { loadGatewayLogs(); });
    // Watched here rather than from the view's QML destruction handler, which can
    // run inside a garbage collection of the JavaScript heap.
    if (view)
        connect(view, &QObject::destroyed, m_logRefreshTimer, [this] { stopLogRefresh(); });
    m_logRefreshTimer->start();
}

void DashboardViewModel::stopLogRefresh()
{
    delete std::exchange(m_logRefreshTimer, nullptr);
}
