#pragma once

#include "Features/Sessions/Models/AgentProjectBinding.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Models/ProjectRecord.h"

#include <QList>

// One project of one agent with its chats, as the sidebar lists it.
struct ProjectSessionGroup
{
    ProjectRecord project;
    AgentProjectBinding binding;
    QList<ChatSessionMetadata> sessions;

    friend bool operator==(const ProjectSessionGroup &, const ProjectSessionGroup &) = default;
};
