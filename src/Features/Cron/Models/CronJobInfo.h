#pragma once

#include <QString>
#include <QUuid>

// One scheduled job of the core as the pages show it. `id` is made anew at
// every load and only tells rows apart; the core knows the job by `cronId`.
struct CronJobInfo
{
    QUuid id;
    QString cronId;
    QString name;
    QString schedule;
    QString timezone;
    QString agentId;
    QString sessionTarget;
    QString message;
    bool enabled = true;
    QString nextRun;
    QString lastRun;
    QString status;
    QString model;

    friend bool operator==(const CronJobInfo &, const CronJobInfo &) = default;
};
