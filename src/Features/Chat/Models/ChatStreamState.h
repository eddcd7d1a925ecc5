#pragma once

#include "Features/Chat/Models/ChatActivityEvent.h"

#include <QList>
#include <QString>
#include <QUuid>

// What a streaming reply shows so far.
struct ChatActiveStreamState
{
    QUuid messageId;
    QString visibleDraftText;
    QList<ChatActivityEvent> activityEvents;

    friend bool operator==(const ChatActiveStreamState &, const ChatActiveStreamState &) = default;
};
