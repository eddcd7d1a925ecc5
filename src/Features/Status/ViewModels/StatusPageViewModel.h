/*
 * Gives QML a read-only view of the service, its controls, the repair dialogs and the token
 * budget, and gives the app the setters that feed it. Getters derive texts, permissions and
 * severities from a few stored fields at each read. Change signals are grouped, so a setter must
 * emit the signal of each group its field feeds. The status feeds two of them: the service texts
 * and the controls.
 */
#pragma once

#include "Core/Command/ServiceStatus.h"
#include "Features/Budget/Models/BudgetSnapshot.h"
#include "Features/Status/ViewModels/StatusPageOperations.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AgentSessionListModel;
class ChannelListViewModel;
class CronJobsViewModel;
class OrvaneService;
class StatusSummaryViewModel;
class SystemEnvironment;
// moc needs the full types of the pointer properties; these lines include them in its generated
// code only, so this header gets by with the forward declarations.
Q_MOC_INCLUDE("Features/Status/ViewModels/AgentSessionListModel.h")
Q_MOC_INCLUDE("Features/Channels/ViewModels/ChannelListViewModel.h")
Q_MOC_INCLUDE("Features/Cron/ViewModels/CronJobsViewModel.h")
Q_MOC_INCLUDE("Features/Status/ViewModels/StatusSummaryViewModel.h")
Q_MOC_INCLUDE("Core/Install/SystemEnvironment.h")

// The status page's state: the gateway service as its card shows it, which
// controls may run, the repair confirmations, the agents of the sessions
// summary, the scheduled jobs and channels of the health cards and the
// overall budget of the token card. Owned by the app, so the confirmations survive a change of
// language.
class StatusPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(ServiceStatusType::Value status READ status NOTIFY serviceChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY serviceChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY serviceChanged)
    Q_PROPERTY(QString portText READ portText NOTIFY serviceChanged)
    Q_PROPERTY(QString uptimeText READ uptimeText NOTIFY serviceChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY serviceChanged)
    // What holds the port and what to do, while a gateway not this app's does.
    Q_PROPERTY(QString foreignGatewayText READ foreignGatewayText NOTIFY serviceChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY controlsChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY controlsChanged)
    Q_PROPERTY(bool canStop READ canStop NOTIFY controlsChanged)
    Q_PROPERTY(bool canRestart READ canRestart NOTIFY controlsChanged)
    Q_PROPERTY(bool canSafeRepair READ canSafeRepair NOTIFY controlsChanged)
    Q_PROPERTY(bool showSafeRepairConfirm READ showSafeRepairConfirm NOTIFY confirmationsChanged)
    Q_PROPERTY(bool showEmergencyRepairConfirm READ showEmergencyRepairConfirm NOTIFY confirmationsChanged)
    Q_PROPERTY(StatusSummaryViewModel *summary READ summary CONSTANT)
    Q_PROPERTY(AgentSessionListModel *agentSessions READ agentSessions CONSTANT)
    Q_PROPERTY(CronJobsViewModel *cronJobs READ cronJobs CONSTANT)
    Q_PROPERTY(ChannelListViewModel *channels READ channels CONSTANT)
    Q_PROPERTY(SystemEnvironment *environment READ environment CONSTANT)
    Q_PROPERTY(QString totalTokensText READ totalTokensText NOTIFY tokenUsageChanged)
    Q_PROPERTY(bool hasGlobalBudget READ hasGlobalBudget NOTIFY tokenUsageChanged)
    Q_PROPERTY(bool showsBudgetRow READ showsBudgetRow NOTIFY tokenUsageChanged)
    Q_PROPERTY(QString budgetUsageText READ budgetUsageText NOTIFY tokenUsageChanged)
    Q_PROPERTY(double budgetFraction READ budgetFraction NOTIFY tokenUsageChanged)
    Q_PROPERTY(Severity tokenSeverity READ tokenSeverity NOTIFY tokenUsageChanged)
    Q_PROPERTY(Severity overallSeverity READ overallSeverity NOTIFY tokenUsageChanged)
    Q_PROPERTY(QString costLabel READ costLabel NOTIFY tokenUsageChanged)
    Q_PROPERTY(QString costText READ costText NOTIFY tokenUsageChanged)
    Q_PROPERTY(QString budgetStatusText READ budgetStatusText NOTIFY tokenUsageChanged)

public:
    // Q_ENUM lets QML compare tokenSeverity and overallSeverity by name; BudgetStatus is mapped
    // onto it.
    enum class Severity { Ok, Warn, Over };
    Q_ENUM(Severity)

    StatusPageViewModel(StatusSummaryViewModel *summary, CronJobsViewModel *cronJobs, ChannelListViewModel *channels,
                        SystemEnvironment *environment, StatusPageOperations operations, QObject *parent = nullptr);

    // The service as last seen; the dashboard follows the gateway controller.
    void setServiceState(ServiceStatus status, int port, double uptime, const QString &version);
    void follow(OrvaneService *service);
    // While true, start, stop, restart and the request for a safe repair are refused.
    void setPerformingAction(bool performing);
    void setBudgetSnapshots(const QList<BudgetSnapshot> &snapshots);

    ServiceStatus status() const { return m_status; }
    bool isRunning() const { return m_status == ServiceStatus::Running; }
    QString statusText() const;
    QString portText() const;
    QString uptimeText() const;
    QString versionText() const;
    QString foreignGatewayText() const { return m_foreignGatewayText; }
    void setForeignGatewayText(const QString &text);

    bool isPerformingAction() const { return m_isPerformingAction; }
    bool canStart() const;
    bool canStop() const;
    // Restarting needs what stopping needs: a running service and no action under way.
    bool canRestart() const { return canStop(); }
    // The status plays no part here, so a repair stays possible when the service is stopped,
    // failed or unknown.
    bool canSafeRepair() const { return !m_isPerformingAction; }
    bool showSafeRepairConfirm() const { return m_showSafeRepairConfirm; }
    bool showEmergencyRepairConfirm() const { return m_showEmergencyRepairConfirm; }

    StatusSummaryViewModel *summary() const { return m_summary; }
    AgentSessionListModel *agentSessions() const { return m_agentSessions; }
    CronJobsViewModel *cronJobs() const { return m_cronJobs; }
    ChannelListViewModel *channels() const { return m_channels; }
    SystemEnvironment *environment() const { return m_environment; }

    QString totalTokensText() const;
    const std::optional<BudgetSnapshot> &globalBudget() const { return m_globalBudget; }
    bool hasGlobalBudget() const { return m_globalBudget.has_value(); }
    // A global budget with a tokenLimit of 0 still sets hasGlobalBudget but shows no used / limit
    // row.
    bool showsBudgetRow() const { return m_globalBudget && m_globalBudget->tokenLimit > 0; }
    QString budgetUsageText() const;
    double budgetFraction() const;
    // Reflects the token budget alone, while overallSeverity takes the budget's overall status;
    // both are Ok without a budget.
    Severity tokenSeverity() const;
    Severity overallSeverity() const;
    QString costLabel() const;
    QString costText() const;
    QString budgetStatusText() const;

    // The page came on screen: its cards load when the service runs.
    Q_INVOKABLE void pageShown();
    // The token card came on screen: it refreshes the budgets.
    Q_INVOKABLE void tokenCardShown();
    // Start, stop and restart do nothing unless the matching permission getter allows it, so a
    // late click is ignored.
    Q_INVOKABLE void startService();
    Q_INVOKABLE void stopService();
    Q_INVOKABLE void restartService();
    // Only opens the confirmation; confirmSafeRepair runs the repair.
    Q_INVOKABLE void requestSafeRepair();
    Q_INVOKABLE void confirmSafeRepair();
    // Runs the forced repair, whose dialog opens only after a safe repair returned true.
    Q_INVOKABLE void confirmEmergencyRepair();
    // Either dialog's cancel: nothing runs.
    Q_INVOKABLE void cancelRepair();

Q_SIGNALS:
    void serviceChanged();
    // Emitted for a changed status as well as a changed m_isPerformingAction, as canStart and
    // canStop read both.
    void controlsChanged();
    void confirmationsChanged();
    // Follows a new sessions summary or a changed global budget.
    void tokenUsageChanged();

private:
    QCoro::Task<> runSafeRepair();
    void setConfirmations(bool safeRepair, bool emergencyRepair);

    // Passed in and not deleted here; totalTokensText dereferences it, so it must be set and stay
    // alive as long as this object is read.
    StatusSummaryViewModel *m_summary;
    AgentSessionListModel *m_agentSessions;
    CronJobsViewModel *m_cronJobs;
    ChannelListViewModel *m_channels;
    SystemEnvironment *m_environment;
    // loadCards and loadBudgets may be empty; the others are called without a check and must be
    // set before their action runs.
    StatusPageOperations m_operations;
    // Becomes null when the service is destroyed, which the update in follow checks.
    QPointer<OrvaneService> m_service;
    // Unknown allows neither start nor stop until a state arrives.
    ServiceStatus m_status = ServiceStatus::Unknown;
    int m_port = 0;
    double m_uptime = 0;
    QString m_version;
    QString m_foreignGatewayText;
    bool m_isPerformingAction = false;
    bool m_showSafeRepairConfirm = false;
    bool m_showEmergencyRepairConfirm = false;
    // Empty until a global snapshot arrives, and again when a later list has none.
    std::optional<BudgetSnapshot> m_globalBudget;
};
