/*
 * Keeps the result of the last job load and derives the page state, the counts and the next-run
 * text from it. A load is a pair of calls: beginLoad claims it and clears the error, finishLoad
 * stores the parsed jobs or an error and releases it. The jobs themselves live in the list model,
 * and both change signals lead to one check of the page state.
 */
#include "Features/Cron/ViewModels/CronJobsViewModel.h"

#include "Features/Cron/Services/CronJobCommands.h"
#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronJobListModel.h"

#include <algorithm>

CronJobsViewModel::CronJobsViewModel(QObject *parent)
    : QObject(parent)
    , m_jobList(new CronJobListModel(this))
    , m_addJobDraft(new AddCronJobDraft(this))
{
    // The page state depends on both the jobs and the load flags, so it is compared with the last
    // one sent and announced only when it differs.
    const auto followPageState = [this] {
        const PageState state = pageState();
        if (state == m_lastPageState)
            return;
        m_lastPageState = state;
        Q_EMIT pageStateChanged();
    };
    connect(this, &CronJobsViewModel::cronJobsChanged, this, followPageState);
    connect(this, &CronJobsViewModel::loadStateChanged, this, followPageState);
}

const QList<CronJobInfo> &CronJobsViewModel::cronJobs() const
{
    return m_jobList->jobs();
}

CronJobsViewModel::PageState CronJobsViewModel::pageState() const
{
    // An error counts only while the list is empty; with jobs kept from an earlier load the state
    // stays Jobs.
    if (m_cronJobsLoadError && cronJobs().isEmpty())
        return PageState::LoadFailed;
    if (!cronJobs().isEmpty())
        return PageState::Jobs;
    return m_hasLoadedCronJobs ? PageState::Empty : PageState::Checking;
}

std::optional<CronJobInfo> CronJobsViewModel::job(const QString &jobId) const
{
    // Row ids are renewed by a load, so an id taken before a reload finds no job afterwards.
    const QUuid id = QUuid::fromString(jobId);
    for (const CronJobInfo &job : cronJobs()) {
        if (job.id == id)
            return job;
    }
    return std::nullopt;
}

bool CronJobsViewModel::beginLoad()
{
    if (m_isLoadingCronJobs)
        return false;
    setLoadState(true, m_hasLoadedCronJobs, std::nullopt);
    return true;
}

void CronJobsViewModel::finishLoad(const std::optional<QString> &output)
{
    const auto jobs = CronJobCommands::parseCronJobList(output);
    if (jobs) {
        // On a first load that lists no jobs, the state is still Checking at this signal and turns
        // to Empty once setLoadState marks the load finished.
        m_jobList->setJobs(*jobs);
        Q_EMIT cronJobsChanged();
    }
    const std::optional<QString> error =
        jobs ? std::nullopt : std::optional<QString>(CronJobCommands::cronJobLoadErrorMessage(output));
    setLoadState(false, true, error);
}

void CronJobsViewModel::setLoadState(bool isLoading, bool hasLoaded, const std::optional<QString> &error)
{
    // All three values are stored before the one signal, so listeners never see a half-updated
    // state.
    if (m_isLoadingCronJobs == isLoading && m_hasLoadedCronJobs == hasLoaded && m_cronJobsLoadError == error)
        return;
    m_isLoadingCronJobs = isLoading;
    m_hasLoadedCronJobs = hasLoaded;
    m_cronJobsLoadError = error;
    Q_EMIT loadStateChanged();
}

int CronJobsViewModel::enabledCount() const
{
    const QList<CronJobInfo> &jobs = cronJobs();
    return int(std::count_if(jobs.cbegin(), jobs.cend(), [](const CronJobInfo &job) { return job.enabled; }));
}

QString CronJobsViewModel::nextJobText() const
{
    // "yyyy-MM-dd HH:mm" texts sort in time order; the first of equal times wins.
    const CronJobInfo *next = nullptr;
    for (const CronJobInfo &job : cronJobs()) {
        if (job.enabled && !job.nextRun.isEmpty() && (!next || job.nextRun < next->nextRun))
            next = &job;
    }
    // Both values go into one arg call, so a job name that contains "%1" is shown as it is.
    return next ? QStringLiteral("%1 (%2)").arg(next->nextRun, next->name) : QString();
}
