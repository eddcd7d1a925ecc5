/*
 * Picks a job's dot colour by the first rule that fits, so a disabled job with status "error"
 * stays gray and an empty status gives green.
 */
#include "Features/Cron/Models/CronJobStatusColor.h"

namespace CronJobStatusColors {

CronJobStatusColor of(const CronJobInfo &job)
{
    if (!job.enabled)
        return CronJobStatusColor::Gray;
    const QString status = job.status.toLower();
    if (status == QLatin1String("failed") || status == QLatin1String("error"))
        return CronJobStatusColor::Red;
    if (status == QLatin1String("running"))
        return CronJobStatusColor::Blue;
    return CronJobStatusColor::Green;
}

} // namespace CronJobStatusColors
