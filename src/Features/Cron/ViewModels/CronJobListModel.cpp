/*
 * Exposes the jobs as flat rows, each role read straight from the job or derived from it on
 * request. Status color, conversation flag and the two display texts are not stored: they are
 * worked out at each read, the texts through the labels set beforehand. New jobs come in through
 * one keyed update of the whole list.
 */
#include "Features/Cron/ViewModels/CronJobListModel.h"

#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/Models/CronJobStatusColor.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

int CronJobListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_jobs.size());
}

QVariant CronJobListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CronJobInfo &job = m_jobs.at(index.row());
    switch (role) {
    // This text comes back as the argument of CronJobsViewModel::job, which parses it into a QUuid
    // again.
    case JobIdRole: return job.id.toString(QUuid::WithoutBraces);
    case NameRole: return job.name;
    case ScheduleRole: return job.schedule;
    case TimezoneRole: return job.timezone;
    case AgentIdRole: return job.agentId;
    case SessionTargetRole: return job.sessionTarget;
    case MessageRole: return job.message;
    case EnabledRole: return job.enabled;
    case NextRunRole: return job.nextRun;
    case LastRunRole: return job.lastRun;
    // Passed as a plain number, so a reader compares it with the enum's integer values.
    case StatusColorRole: return static_cast<int>(CronJobStatusColors::of(job));
    case HasConversationRole: return CronConversationBinding::parse(job.sessionTarget).has_value();
    case AgentNameRole: return m_labels.agentText(job);
    case SessionTargetTextRole: return m_labels.targetText(job);
    default: return {};
    }
}

// These names are what QML delegates bind to, so renaming one breaks them without a compile error
// here; EnabledRole goes out as "isEnabled".
QHash<int, QByteArray> CronJobListModel::roleNames() const
{
    return {
        {JobIdRole, "jobId"},
        {NameRole, "name"},
        {ScheduleRole, "schedule"},
        {TimezoneRole, "timezone"},
        {AgentIdRole, "agentId"},
        {SessionTargetRole, "sessionTarget"},
        {MessageRole, "message"},
        {EnabledRole, "isEnabled"},
        {NextRunRole, "nextRun"},
        {LastRunRole, "lastRun"},
        {StatusColorRole, "statusColor"},
        {HasConversationRole, "hasConversation"},
        {AgentNameRole, "agentName"},
        {SessionTargetTextRole, "sessionTargetText"},
    };
}

void CronJobListModel::setJobs(const QList<CronJobInfo> &jobs)
{
    // Keyed by cronId and not by id, which differs after each load and would match no old row.
    KeyedRowsUpdate::apply(*this, m_jobs, jobs, [](const CronJobInfo &job) { return job.cronId; });
}
