/*
 * Turns the agent id and session target of a job into text for its row, through lookup functions
 * that may be unset.
 */
#include "Features/Cron/ViewModels/CronJobLabels.h"

#include "Features/Cron/Models/CronConversationBinding.h"
#include "Localization/I18n.h"

QString CronJobLabels::agentText(const CronJobInfo &job) const
{
    // An unset function must be caught here, because calling an empty std::function throws.
    if (job.agentId.isEmpty() || !agentName)
        return job.agentId;
    const QString name = agentName(job.agentId);
    return name.isEmpty() ? job.agentId : name;
}

QString CronJobLabels::targetText(const CronJobInfo &job) const
{
    // A missing lookup function and an empty title both end in the generic conversation wording.
    if (const auto conversation = CronConversationBinding::parse(job.sessionTarget)) {
        const QString title = conversationTitle ? conversationTitle(conversation->sessionId) : QString();
        return title.isEmpty() ? I18n::t(QStringLiteral("dashboard.cron.sheet.session.conversation")) : title;
    }
    if (job.sessionTarget == QStringLiteral("isolated"))
        return I18n::t(QStringLiteral("dashboard.cron.sheet.session.isolated"));
    if (job.sessionTarget == QStringLiteral("main"))
        return I18n::t(QStringLiteral("dashboard.cron.sheet.session.main"));
    return job.sessionTarget;
}
