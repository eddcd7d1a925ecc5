#pragma once

#include "Features/Chat/Composer/ChatSubmissionRules.h"

#include <optional>

// What routing reads of the collaboration engine, which lives in a layer
// above the chat and is handed over as the navigation's collabViewModel().
class CollabRoutingSource
{
public:
    virtual ~CollabRoutingSource() = default;
    // The collaboration in hand; none while there is none.
    virtual std::optional<ChatSubmissionRules::CollabSnapshot> routingSnapshot() const = 0;
};
