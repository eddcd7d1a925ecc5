#pragma once

#include <QString>

// One member of the agent team: the name sub-tasks run under and how far its
// installation got.
struct RecruitEntry
{
    enum class Status { pending, recruiting, recruited, ready, failed };

    QString id;
    Status status = Status::pending;

    friend bool operator==(const RecruitEntry &, const RecruitEntry &) = default;
};
