/*
 * Holds the log lines last read and reloads them through the host's readLogs, on a timer or on
 * request. Lines and loading flag share one change signal, and the export writes the lines held
 * here without reading again.
 */
#include "Features/Status/ViewModels/LogsPageViewModel.h"

#include "Features/Status/Models/GatewayLogExport.h"
#include "Localization/I18n.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

LogsPageViewModel::LogsPageViewModel(LogsPageOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
}

QCoro::Task<> LogsPageViewModel::loadGatewayLogs()
{
    // The object can be destroyed while the read is suspended, so the guard is checked before a
    // member is touched again.
    QPointer<LogsPageViewModel> self(this);
    setLoading(true);
    auto read = m_operations.readLogs(lineCount);
    const std::optional<QStringList> lines = co_await std::move(read);
    if (!self)
        co_return;
    // A read without a result keeps the earlier lines.
    if (lines)
        m_gatewayLogs = *lines;
    // Set directly, not through setLoading, so one signal covers lines and flag.
    m_isLoadingLogs = false;
    Q_EMIT gatewayLogsChanged();
}

void LogsPageViewModel::setLoading(bool loading)
{
    if (m_isLoadingLogs == loading)
        return;
    m_isLoadingLogs = loading;
    Q_EMIT gatewayLogsChanged();
}

void LogsPageViewModel::startLogRefresh(double intervalSeconds, QObject *view)
{
    stopLogRefresh();
    loadGatewayLogs();
    m_logRefreshTimer = new QTimer(this);
    // Seconds to milliseconds: 2.5 becomes 2500.
    m_logRefreshTimer->setInterval(int(intervalSeconds * 1000));
    connect(m_logRefreshTimer, &QTimer::timeout, this, [this] { loadGatewayLogs(); });
    // Watched here rather than from the view's QML destruction handler, which can
    // run inside a garbage collection of the JavaScript heap.
    if (view)
        connect(view, &QObject::destroyed, m_logRefreshTimer, [this] { stopLogRefresh(); });
    m_logRefreshTimer->start();
}

void LogsPageViewModel::stopLogRefresh()
{
    // Deleting the timer also drops the view connection made on it, so an earlier view's
    // destruction can't stop a later refresh.
    delete std::exchange(m_logRefreshTimer, nullptr);
}

void LogsPageViewModel::refreshGatewayLogs()
{
    loadGatewayLogs();
}

QString LogsPageViewModel::gatewayLogsExportFileName() const
{
    return GatewayLogExport::suggestedFileName(QDateTime::currentDateTimeUtc());
}

bool LogsPageViewModel::exportGatewayLogs(const QUrl &target)
{
    if (!target.isLocalFile() || !GatewayLogExport::write(m_gatewayLogs, target.toLocalFile()))
        return false;
    m_operations.core.showSuccess(I18n::t(QStringLiteral("dashboard.logs.toast.exported")));
    return true;
}

void LogsPageViewModel::openGatewayLogFile()
{
    m_operations.openLogFile();
}
