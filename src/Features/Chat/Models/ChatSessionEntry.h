#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// What the turn engine reads of a chat's index entry (saved or not yet saved).
struct ChatSessionEntry
{
    QUuid id;
    std::optional<QString> projectId;
};
