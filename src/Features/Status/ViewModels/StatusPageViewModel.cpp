/*
 * Feeds the status page from three sides: the followed service's signals, the budget snapshots and
 * the sessions summary. Setters store a value and signal only when it differs, and the text,
 * severity and permission getters compute their answers from that state at each read. Start, stop
 * and restart check their permission and then call the host's operation. A safe repair passes
 * through a confirmation, and its result can open the emergency one.
 */
#include "Features/Status/ViewModels/StatusPageViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Core/Install/SystemEnvironment.h"
#include "Features/Status/Models/ServiceStatusText.h"
#include "Features/Status/Models/StatusNumberFormat.h"
#include "Features/Status/ViewModels/AgentSessionListModel.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Localization/I18n.h"

#include <algorithm>

namespace {

// Maps the budget's status to the enum QML sees. There is no default case, so a compiler can warn
// about an enumerator left out; a value that matches no case reads as Ok.
StatusPageViewModel::Severity severityOf(BudgetStatus status)
{
    switch (status) {
    case BudgetStatus::Ok: break;
    case BudgetStatus::Warn: return StatusPageViewModel::Severity::Warn;
    case BudgetStatus::Over: return StatusPageViewModel::Severity::Over;
    }
    return StatusPageViewModel::Severity::Ok;
}

} // namespace

StatusPageViewModel::StatusPageViewModel(StatusSummaryViewModel *summary, CronJobsViewModel *cronJobs,
                                         ChannelListViewModel *channels, SystemEnvironment *environment,
                                         StatusPageOperations operations, QObject *parent)
    : QObject(parent)
    , m_summary(summary)
    , m_agentSessions(new AgentSessionListModel(summary, this))
    , m_cronJobs(cronJobs)
    , m_channels(channels)
    , m_environment(environment)
    , m_operations(std::move(operations))
{
    // The total tokens text is read from the summary, so a new summary has to refresh the token
    // properties even when the budget stays the same.
    connect(summary, &StatusSummaryViewModel::sessionsSummaryChanged, this, &StatusPageViewModel::tokenUsageChanged);
}

void StatusPageViewModel::setServiceState(ServiceStatus status, int port, double uptime, const QString &version)
{
    if (m_status == status && m_port == port && m_uptime == uptime && m_version == version)
        return;
    // Compared before m_status is overwritten. The controls depend on the status but not on port,
    // uptime or version, so an uptime going from 10 to 11 signals serviceChanged alone.
    const bool statusChanged = m_status != status;
    m_status = status;
    m_port = port;
    m_uptime = uptime;
    m_version = version;
    Q_EMIT serviceChanged();
    if (statusChanged)
        Q_EMIT controlsChanged();
}

void StatusPageViewModel::setForeignGatewayText(const QString &text)
{
    if (m_foreignGatewayText == text)
        return;
    m_foreignGatewayText = text;
    Q_EMIT serviceChanged();
}

void StatusPageViewModel::follow(OrvaneService *service)
{
    // Without this the previous service would keep triggering updates. A null service only
    // detaches: the last shown state stays.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (!service)
        return;
    // Each signal below copies the whole state, and the setters drop what has not changed. The
    // error text is passed on only while a foreign gateway is reported, and cleared otherwise.
    const auto update = [this] {
        if (!m_service)
            return;
        setServiceState(m_service->status(), m_service->port(), m_service->uptime(), m_service->version());
        setForeignGatewayText(m_service->foreignGateway() ? m_service->lastErrorText() : QString());
    };
    connect(service, &OrvaneService::statusChanged, this, update);
    connect(service, &OrvaneService::foreignGatewayChanged, this, update);
    connect(service, &OrvaneService::lastErrorChanged, this, update);
    connect(service, &OrvaneService::portChanged, this, update);
    connect(service, &OrvaneService::uptimeChanged, this, update);
    connect(service, &OrvaneService::versionChanged, this, update);
    // The signals tell only later changes, so the present state is read once here.
    update();
}

void StatusPageViewModel::setPerformingAction(bool performing)
{
    if (m_isPerformingAction == performing)
        return;
    m_isPerformingAction = performing;
    Q_EMIT controlsChanged();
}

void StatusPageViewModel::setBudgetSnapshots(const QList<BudgetSnapshot> &snapshots)
{
    // The first snapshot of global scope wins. A list without one leaves found empty, which clears
    // a budget held before.
    const auto global = std::find_if(snapshots.cbegin(), snapshots.cend(),
                                     [](const BudgetSnapshot &snapshot) { return snapshot.scope == BudgetScope::Global; });
    std::optional<BudgetSnapshot> found;
    if (global != snapshots.cend())
        found = *global;
    if (found == m_globalBudget)
        return;
    m_globalBudget = found;
    Q_EMIT tokenUsageChanged();
}

QString StatusPageViewModel::statusText() const
{
    return ServiceStatusText::localizedServiceStatus(m_status);
}

QString StatusPageViewModel::portText() const
{
    if (!isRunning())
        return {};
    return I18n::t(QStringLiteral("dashboard.status.port")) + QString::number(m_port);
}

QString StatusPageViewModel::uptimeText() const
{
    // The negated comparison also rejects NaN, along with zero and negative uptimes.
    if (!isRunning() || !(m_uptime > 0))
        return {};
    return I18n::t(QStringLiteral("dashboard.status.uptime")) + ServiceStatusText::formatUptime(m_uptime);
}

QString StatusPageViewModel::versionText() const
{
    if (m_version.isEmpty())
        return {};
    return I18n::t(QStringLiteral("dashboard.status.version")) + m_version;
}

// Start only where nothing runs or it failed; unknown stays hands-off.
bool StatusPageViewModel::canStart() const
{
    return !m_isPerformingAction && (m_status == ServiceStatus::Stopped || m_status == ServiceStatus::Error);
}

bool StatusPageViewModel::canStop() const
{
    return !m_isPerformingAction && m_status == ServiceStatus::Running;
}

QString StatusPageViewModel::totalTokensText() const
{
    // No summary counts as 0 tokens.
    const auto &summary = m_summary->sessionsSummary();
    return StatusNumberFormat::formatNumber(summary ? summary->totalTokens : 0);
}

QString StatusPageViewModel::budgetUsageText() const
{
    if (!m_globalBudget)
        return {};
    return StatusNumberFormat::formatCompact(m_globalBudget->tokensUsed) + QStringLiteral(" / ")
        + StatusNumberFormat::formatCompact(m_globalBudget->tokenLimit);
}

double StatusPageViewModel::budgetFraction() const
{
    // Usage past the limit stays at a full bar: a tokenPercent of 1.3 gives 1.0.
    return m_globalBudget ? std::clamp(m_globalBudget->tokenPercent, 0.0, 1.0) : 0.0;
}

StatusPageViewModel::Severity StatusPageViewModel::tokenSeverity() const
{
    return m_globalBudget ? severityOf(m_globalBudget->tokenStatus) : Severity::Ok;
}

StatusPageViewModel::Severity StatusPageViewModel::overallSeverity() const
{
    return m_globalBudget ? severityOf(m_globalBudget->overallStatus) : Severity::Ok;
}

QString StatusPageViewModel::costLabel() const
{
    if (!m_globalBudget)
        return {};
    // The same order of tests as in costText, so label and amount appear or stay empty together. A
    // limit takes precedence, even with no cost yet.
    if (m_globalBudget->costLimit > 0)
        return I18n::t(QStringLiteral("dashboard.status.label.cost"));
    if (m_globalBudget->estimatedCost > 0)
        return I18n::t(QStringLiteral("dashboard.status.label.estimatedCost"));
    return {};
}

QString StatusPageViewModel::costText() const
{
    if (!m_globalBudget)
        return {};
    // A cost of 1.5 with a limit of 10 reads "$1.50 / $10.00"; without a limit it reads "$1.50".
    if (m_globalBudget->costLimit > 0)
        return QString::asprintf("$%.2f / $%.2f", m_globalBudget->estimatedCost, m_globalBudget->costLimit);
    if (m_globalBudget->estimatedCost > 0)
        return QString::asprintf("$%.2f", m_globalBudget->estimatedCost);
    return {};
}

QString StatusPageViewModel::budgetStatusText() const
{
    // Without a budget overallSeverity is Ok, so the text is the OK one too.
    switch (overallSeverity()) {
    case Severity::Ok: break;
    case Severity::Warn: return tr("Warning");
    case Severity::Over: return tr("Over Budget");
    }
    return tr("Status OK");
}

void StatusPageViewModel::pageShown()
{
    if (isRunning() && m_operations.loadCards)
        m_operations.loadCards();
}

void StatusPageViewModel::tokenCardShown()
{
    if (m_operations.loadBudgets)
        m_operations.loadBudgets();
}

void StatusPageViewModel::startService()
{
    // The QCoro task starts when called and runs on without being awaited; its outcome is not used
    // here.
    if (canStart())
        m_operations.startService();
}

void StatusPageViewModel::stopService()
{
    if (canStop())
        m_operations.stopService();
}

void StatusPageViewModel::restartService()
{
    if (canRestart())
        m_operations.restartService();
}

void StatusPageViewModel::requestSafeRepair()
{
    if (canSafeRepair())
        setConfirmations(true, false);
}

void StatusPageViewModel::confirmSafeRepair()
{
    // Closed before the repair starts, so an emergency offer set by its result is not wiped by
    // this call.
    setConfirmations(false, false);
    runSafeRepair();
}

void StatusPageViewModel::confirmEmergencyRepair()
{
    setConfirmations(false, false);
    m_operations.forceRepairService();
}

void StatusPageViewModel::cancelRepair()
{
    setConfirmations(false, false);
}

QCoro::Task<> StatusPageViewModel::runSafeRepair()
{
    // The view model can go away during the repair, so the guard is checked before the flags are
    // set.
    QPointer<StatusPageViewModel> self(this);
    auto repair = m_operations.safeRepairService();
    const bool offerEmergencyRepair = co_await std::move(repair);
    if (self && offerEmergencyRepair)
        self->setConfirmations(false, true);
}

// Both flags are set together, so opening one dialog closes the other and one signal covers both.
void StatusPageViewModel::setConfirmations(bool safeRepair, bool emergencyRepair)
{
    if (m_showSafeRepairConfirm == safeRepair && m_showEmergencyRepairConfirm == emergencyRepair)
        return;
    m_showSafeRepairConfirm = safeRepair;
    m_showEmergencyRepairConfirm = emergencyRepair;
    Q_EMIT confirmationsChanged();
}
