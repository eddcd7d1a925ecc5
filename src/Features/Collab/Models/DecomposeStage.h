#pragma once

#include <QString>

// One row of a staged progress list; `id` is its position, counted from 0.
struct DecomposeStage
{
    enum class Status { pending, inProgress, completed };

    qint64 id = 0;
    QString text;
    Status status = Status::pending;

    friend bool operator==(const DecomposeStage &, const DecomposeStage &) = default;
};
