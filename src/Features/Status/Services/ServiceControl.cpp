/*
 * Runs the gateway service's actions as coroutines that share one course: set busy, await the
 * service, check that this object still exists, report the outcome, clear busy. Start, stop and
 * restart go through one template that takes the action and two text keys. The two repairs await
 * the service themselves, because their results carry more than success or one error.
 */
#include "Features/Status/Services/ServiceControl.h"

#include "Core/Command/OrvaneService.h"
#include "Localization/I18n.h"

namespace {

QString text(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

QString formatted(const char *key, const QVariantList &arguments)
{
    return I18n::format(QString::fromLatin1(key), std::nullopt, arguments);
}

} // namespace

ServiceControl::ServiceControl(OrvaneService *service, CoreCommandOperations core, std::function<void(bool busy)> setBusy,
                               QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_core(std::move(core))
    , m_setBusy(std::move(setBusy))
{
}

// Can be defined here rather than in the header because it is private and its callers are all
// below.
template <typename Action>
QCoro::Task<> ServiceControl::run(Action action, const char *successKey, const char *failureKey)
{
    // The coroutine holds only a plain this, which may be deleted during the wait; the guard makes
    // that visible afterwards.
    QPointer<ServiceControl> self(this);
    QPointer<OrvaneService> service(m_service);
    m_setBusy(true);
    const OrvaneService::Outcome outcome = co_await action(service);
    // m_core and m_setBusy die with this object, so nothing below may run once it is gone.
    if (!self)
        co_return;
    if (outcome)
        m_core.showSuccess(text(successKey));
    else
        m_core.showError(formatted(failureKey, {outcome.error().localizedDescription()}));
    m_setBusy(false);
}

QCoro::Task<> ServiceControl::start()
{
    return run([](QPointer<OrvaneService> service) { return service->start(); },
               "dashboard.service.toast.started", "dashboard.service.toast.startFailed");
}

QCoro::Task<> ServiceControl::stop()
{
    // This lambda is itself a coroutine: it waits for the stop to end, then hands run() a
    // default-made Outcome, so the shared reporting works here too. The service comes in as a
    // parameter, which the coroutine's frame keeps across the wait.
    return run(
        [](QPointer<OrvaneService> service) -> QCoro::Task<OrvaneService::Outcome> {
            co_await service->stop();
            co_return OrvaneService::Outcome();
        },
        "dashboard.service.toast.stopped", "dashboard.service.toast.stopFailed");
}

QCoro::Task<> ServiceControl::restart()
{
    return run([](QPointer<OrvaneService> service) { return service->restart(); },
               "dashboard.service.toast.restarted", "dashboard.service.toast.restartFailed");
}

QCoro::Task<bool> ServiceControl::safeRepair()
{
    QPointer<ServiceControl> self(this);
    m_setBusy(true);
    const SafeGatewayRepairOutcome outcome = co_await m_service->safeRepairGateway();
    // If this object dies during the wait the caller gets false, so no emergency repair is
    // offered.
    if (!self)
        co_return false;

    using Kind = SafeGatewayRepairOutcome::Kind;
    // Turned on by the three failure kinds alone; UpgradeRequired shows an error too but leaves it
    // false.
    bool offerEmergencyRepair = false;
    switch (outcome.kind) {
    case Kind::Scheduled:
        m_core.showSuccess(text(outcome.dingtalkReady ? "repair.safe.scheduled" : "repair.safe.scheduledDingTalkPending"));
        break;
    case Kind::Deferred:
        m_core.showSuccess(I18n::formatCount(QStringLiteral("repair.safe.deferred"), std::nullopt, outcome.activeCount));
        break;
    case Kind::Coalesced:
        m_core.showSuccess(I18n::formatCount(QStringLiteral("repair.safe.coalesced"), std::nullopt, outcome.activeCount));
        break;
    case Kind::UpgradeRequired: {
        // Without a known version the message carries the localized word for unknown, so both of
        // its arguments are filled.
        const QString installed =
            outcome.installedVersion.value_or(I18n::t(QStringLiteral("common.unknown"), QStringLiteral("unknown")));
        m_core.showError(formatted("repair.safe.upgradeRequired", {installed, outcome.minimum}));
        break;
    }
    case Kind::ConfigurationFailed:
        m_core.showError(text("repair.safe.configurationFailed"));
        offerEmergencyRepair = true;
        break;
    case Kind::SafeRestartFailed:
        m_core.showError(text("repair.safe.restartFailed"));
        offerEmergencyRepair = true;
        break;
    case Kind::RecoveryVerificationFailed:
        m_core.showError(text("repair.safe.verificationFailed"));
        offerEmergencyRepair = true;
        break;
    }
    // Cleared before the caller gets the answer, so an emergency repair started on it sets its own
    // busy state and does not have it cleared from here.
    m_setBusy(false);
    co_return offerEmergencyRepair;
}

QCoro::Task<> ServiceControl::forceRepair()
{
    QPointer<ServiceControl> self(this);
    m_setBusy(true);
    const ForceRepairReport report = co_await m_service->forceRepairGateway();
    if (!self)
        co_return;
    // The steps go below the headline, one per line, on success and on failure alike.
    const QString steps = report.steps().join(u'\n');
    if (report.success)
        m_core.showSuccess(text("repair.toast.succeeded") + u'\n' + steps);
    else
        m_core.showError(text("repair.toast.failed") + u'\n' + steps);
    m_setBusy(false);
}
