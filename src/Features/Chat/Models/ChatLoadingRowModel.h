#pragma once

#include "Features/Chat/Models/ChatActivityEvent.h"
#include "Features/Chat/Models/ChatRunState.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

// The waiting row of a reply that has produced nothing yet.
struct ChatLoadingRowModel
{
    QUuid id;
    std::optional<QDateTime> timestamp;
    QList<ChatActivityEvent> activityEvents;
    std::optional<ChatRunPresentationState> runState;

    friend bool operator==(const ChatLoadingRowModel &, const ChatLoadingRowModel &) = default;
};
