#pragma once

#include "Features/Status/ViewModels/LogsPageOperations.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QTimer;

// The logs page's state: the tail of the gateway log, refreshed by a
// repeating timer while the page shows, and its export.
class LogsPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(QStringList gatewayLogs READ gatewayLogs NOTIFY gatewayLogsChanged)
    Q_PROPERTY(bool isLoadingLogs READ isLoadingLogs NOTIFY gatewayLogsChanged)

public:
    static constexpr int lineCount = 200;

    explicit LogsPageViewModel(LogsPageOperations operations, QObject *parent = nullptr);

    const QStringList &gatewayLogs() const { return m_gatewayLogs; }
    bool isLoadingLogs() const { return m_isLoadingLogs; }
    QCoro::Task<> loadGatewayLogs();
    QTimer *logRefreshTimer() const { return m_logRefreshTimer; }

    // A refresh started for a view stops when that view is destroyed.
    Q_INVOKABLE void startLogRefresh(double intervalSeconds, QObject *view = nullptr);
    Q_INVOKABLE void stopLogRefresh();
    // The page's buttons: one load now, the export and the log file itself.
    Q_INVOKABLE void refreshGatewayLogs();
    Q_INVOKABLE QString gatewayLogsExportFileName() const;
    // Writes every line, not only the shown ones; a notice tells a written file.
    Q_INVOKABLE bool exportGatewayLogs(const QUrl &target);
    Q_INVOKABLE void openGatewayLogFile();

Q_SIGNALS:
    void gatewayLogsChanged();

private:
    void setLoading(bool loading);

    LogsPageOperations m_operations;
    QStringList m_gatewayLogs;
    bool m_isLoadingLogs = false;
    QTimer *m_logRefreshTimer = nullptr;
};
