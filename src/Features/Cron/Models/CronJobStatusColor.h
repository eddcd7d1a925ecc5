#pragma once

#include "Features/Cron/Models/CronJobInfo.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colour of a job row's status dot.
namespace CronJobStatusColors {
Q_NAMESPACE
QML_NAMED_ELEMENT(CronJobStatusColor)

enum class CronJobStatusColor { Gray, Red, Blue, Green };
Q_ENUM_NS(CronJobStatusColor)

// Disabled is gray whatever the status; then failed or error red, running
// blue, anything else green (the status compared lower-cased).
CronJobStatusColor of(const CronJobInfo &job);

} // namespace CronJobStatusColors

using CronJobStatusColor = CronJobStatusColors::CronJobStatusColor;
