/*
 * Runs the skill pass and then the plugin pass in a loop, and gathers what both tell into one
 * opening and one closing message. The two bootstrappers get the same callbacks, so starts and
 * outcomes land in shared members that build up across repeated passes. When a round ends with no
 * new request, those members are emptied into the report.
 */
#include "App/RecommendedExtrasBootstrap.h"

#include "Features/Plugins/Services/RecommendedPluginBootstrapper.h"
#include "Features/Skills/Services/RecommendedSkillBootstrapper.h"
#include "Localization/I18n.h"

#include <QPointer>

RecommendedExtrasBootstrap::RecommendedExtrasBootstrap(RecommendedInstallOperations skills,
                                                       RecommendedInstallOperations plugins, Reports reports,
                                                       QObject *parent)
    : QObject(parent)
    , m_reports(std::move(reports))
{
    // Replaces whatever report callbacks the caller had set, so this must come before the
    // operations are moved away below.
    skills.reportStarted = plugins.reportStarted = [this] { noteStarted(); };
    skills.reportOutcome = plugins.reportOutcome = [this](const QStringList &installed, const QStringList &failed) {
        noteOutcome(installed, failed);
    };
    m_skills = new RecommendedSkillBootstrapper(std::move(skills), this);
    m_plugins = new RecommendedPluginBootstrapper(std::move(plugins), this);
}

void RecommendedExtrasBootstrap::trigger()
{
    runPasses();
}

QCoro::Task<> RecommendedExtrasBootstrap::runPasses()
{
    // Set before the running check, so a call during a round leaves its mark for the loop. Two
    // such calls still give one extra round.
    m_isWanted = true;
    if (m_isRunning)
        co_return;
    QPointer<RecommendedExtrasBootstrap> self(this);
    m_isRunning = true;
    while (m_isWanted) {
        m_isWanted = false;
        co_await m_skills->bootstrapIfNeeded();
        // This object may be destroyed during the wait; from then on no member may be touched,
        // m_isRunning included.
        if (!self)
            co_return;
        co_await m_plugins->bootstrapIfNeeded();
        if (!self)
            co_return;
    }
    // Cleared before the report, so a trigger from a slot of extrasInstalled starts a new loop.
    m_isRunning = false;
    reportOutcome();
}

void RecommendedExtrasBootstrap::noteStarted()
{
    if (m_hasAnnounced)
        return;
    m_hasAnnounced = true;
    if (m_reports.notifySuccess)
        m_reports.notifySuccess(I18n::t(QStringLiteral("dashboard.recommended.toast.installing")));
}

void RecommendedExtrasBootstrap::noteOutcome(const QStringList &installed, const QStringList &failed)
{
    m_installed.append(installed);
    m_failed.append(failed);
}

void RecommendedExtrasBootstrap::reportOutcome()
{
    const QString separator = I18n::t(QStringLiteral("dashboard.recommended.toast.listSeparator"));
    // Emptied even when nothing was announced, so these names cannot turn up in a later report.
    const QStringList installed = std::exchange(m_installed, {});
    const QStringList failed = std::exchange(m_failed, {});
    if (!std::exchange(m_hasAnnounced, false))
        return;
    if (!installed.isEmpty())
        Q_EMIT extrasInstalled();
    if (!failed.isEmpty()) {
        if (m_reports.notifyError) {
            m_reports.notifyError(I18n::format(QStringLiteral("dashboard.recommended.toast.failed"), std::nullopt,
                                               {failed.join(separator)}));
        }
    } else if (m_reports.notifySuccess) {
        m_reports.notifySuccess(I18n::format(QStringLiteral("dashboard.recommended.toast.installed"), std::nullopt,
                                             {installed.join(separator)}));
    }
}
