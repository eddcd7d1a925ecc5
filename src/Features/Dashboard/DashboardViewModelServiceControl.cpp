// Service control, toasts and the chat debug log of the dashboard.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Localization/I18n.h"

#include <QLoggingCategory>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

Q_LOGGING_CATEGORY(chatDebugLog, "com.orvane.chat.debug")

QString text(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

QString formatted(const char *key, const QVariantList &arguments)
{
    return I18n::format(QString::fromLatin1(key), std::nullopt, arguments);
}

} // namespace

void DashboardViewModel::setIsPerformingAction(bool value)
{
    if (m_isPerformingAction == value)
        return;
    m_isPerformingAction = value;
    Q_EMIT isPerformingActionChanged();
}

// Shared course of the start, stop and restart actions: raise the busy mark, await the action,
// show one toast, lower the mark. The keys are bare pointers read after the await, so callers must
// pass text that outlives it, such as string literals.
template <typename Action>
QCoro::Task<> DashboardViewModel::runServiceAction(Action action, const char *successKey, const char *failureKey)
{
    // The view model can be destroyed while the action is awaited; self is tested before any
    // member is used again.
    QPointer<DashboardViewModel> self(this);
    QPointer<OrvaneService> service(m_orvaneService);
    setIsPerformingAction(true);
    const OrvaneService::Outcome outcome = co_await action(service);
    if (!self)
        co_return;
    if (outcome)
        showSuccessMessage(text(successKey));
    else
        showErrorMessage(formatted(failureKey, {outcome.error().localizedDescription()}));
    setIsPerformingAction(false);
}

QCoro::Task<> DashboardViewModel::startService()
{
    return runServiceAction([](QPointer<OrvaneService> service) { return service->start(); },
                            "dashboard.service.toast.started", "dashboard.service.toast.startFailed");
}

QCoro::Task<> DashboardViewModel::stopService()
{
    // stop() gives no outcome to pass on, so this wrapper awaits it and returns a default-built
    // Outcome to fit what runServiceAction expects. The service is a parameter, copied into the
    // coroutine's frame, and so lasts across the await.
    return runServiceAction(
        [](QPointer<OrvaneService> service) -> QCoro::Task<OrvaneService::Outcome> {
            co_await service->stop();
            co_return OrvaneService::Outcome();
        },
        "dashboard.service.toast.stopped", "dashboard.service.toast.stopFailed");
}

QCoro::Task<> DashboardViewModel::restartService()
{
    return runServiceAction([](QPointer<OrvaneService> service) { return service->restart(); },
                            "dashboard.service.toast.restarted", "dashboard.service.toast.restartFailed");
}

// The task is dropped on purpose: a QCoro task starts at once and runs on without its handle. The
// result shows through the toast and the busy mark; stop and restart work the same way.
void DashboardViewModel::start()
{
    startService();
}

void DashboardViewModel::stop()
{
    stopService();
}

void DashboardViewModel::restart()
{
    restartService();
}

// Returns true when the caller should offer the emergency repair, which is not started here. That
// holds for the three failures of configuration, restart and verification; a needed upgrade is
// also an error toast but returns false.
QCoro::Task<bool> DashboardViewModel::safeRepairService()
{
    QPointer<DashboardViewModel> self(this);
    setIsPerformingAction(true);
    const SafeGatewayRepairOutcome outcome = co_await m_orvaneService->safeRepairGateway();
    if (!self)
        co_return false;

    using Kind = SafeGatewayRepairOutcome::Kind;
    bool offerEmergencyRepair = false;
    // There is no default branch, so a Kind added later would show no toast and return false until
    // it gets its own case.
    switch (outcome.kind) {
    case Kind::Scheduled:
        showSuccessMessage(text(outcome.dingtalkReady ? "repair.safe.scheduled" : "repair.safe.scheduledDingTalkPending"));
        break;
    // Deferred and Coalesced count as successes, and their texts are chosen by the number of
    // active items.
    case Kind::Deferred:
        showSuccessMessage(I18n::formatCount(QStringLiteral("repair.safe.deferred"), std::nullopt, outcome.activeCount));
        break;
    case Kind::Coalesced:
        showSuccessMessage(I18n::formatCount(QStringLiteral("repair.safe.coalesced"), std::nullopt, outcome.activeCount));
        break;
    case Kind::UpgradeRequired: {
        // The installed version is optional; the translated word for "unknown" stands in when it
        // is absent.
        const QString installed =
            outcome.installedVersion.value_or(I18n::t(QStringLiteral("common.unknown"), QStringLiteral("unknown")));
        showErrorMessage(formatted("repair.safe.upgradeRequired", {installed, outcome.minimum}));
        break;
    }
    case Kind::ConfigurationFailed:
        showErrorMessage(text("repair.safe.configurationFailed"));
        offerEmergencyRepair = true;
        break;
    case Kind::SafeRestartFailed:
        showErrorMessage(text("repair.safe.restartFailed"));
        offerEmergencyRepair = true;
        break;
    case Kind::RecoveryVerificationFailed:
        showErrorMessage(text("repair.safe.verificationFailed"));
        offerEmergencyRepair = true;
        break;
    }
    setIsPerformingAction(false);
    co_return offerEmergencyRepair;
}

// The steps are listed after success and failure alike, one per line: steps "a" and "b" give the
// heading, then "a", then "b".
QCoro::Task<> DashboardViewModel::forceRepairService()
{
    QPointer<DashboardViewModel> self(this);
    setIsPerformingAction(true);
    const ForceRepairReport report = co_await m_orvaneService->forceRepairGateway();
    if (!self)
        co_return;
    const QString steps = report.steps().join(u'\n');
    if (report.success)
        showSuccessMessage(text("repair.toast.succeeded") + u'\n' + steps);
    else
        showErrorMessage(text("repair.toast.failed") + u'\n' + steps);
    setIsPerformingAction(false);
}

// Each kind has one timer, restarted by every message: a message stays up
// for its full time even when an earlier one was about to go.
void DashboardViewModel::showErrorMessage(const QString &message)
{
    m_errorMessage = message;
    m_showError = true;
    m_errorToastTimer->start();
    // One signal serves both kinds of toast, sent last so that listeners read the new text and
    // flag.
    Q_EMIT toastsChanged();
}

// Uses its own text, flag and timer, so an error already on show is not replaced.
void DashboardViewModel::showSuccessMessage(const QString &message)
{
    m_successMessage = message;
    m_showSuccess = true;
    m_successToastTimer->start();
    Q_EMIT toastsChanged();
}

// Keeps the last 12 characters of the UTC stamp: "2024-05-06T07:08:09Z" becomes "06T07:08:09Z".
// Both values go in through one arg call, so a "%1" inside the text is left as it is.
QString DashboardViewModel::chatLogLine(const QDateTime &now, const QString &text)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    return QStringLiteral("[%1] %2").arg(stamp.right(12), text);
}

void DashboardViewModel::logChat(const QString &line)
{
    const QString entry = chatLogLine(QDateTime::currentDateTimeUtc(), line);
    // Qt::endl flushes, so the line reaches stdout at once.
    QTextStream(stdout) << entry << Qt::endl;
    // noquote keeps QDebug from adding quotes and escapes to the string.
    qCDebug(chatDebugLog).noquote() << QStringLiteral("[CHAT] ") + entry;
}
