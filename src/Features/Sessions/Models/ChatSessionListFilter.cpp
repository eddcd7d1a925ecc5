/*
 * Turns a filter into its raw text and back, and decides which chats it lets through. The text
 * written by rawValue is what fromRawValue compares against, so a saved choice reads back as the
 * same filter.
 */
#include "Features/Sessions/Models/ChatSessionListFilter.h"

namespace ChatSessionListFilters {

QString rawValue(ChatSessionListFilter filter)
{
    switch (filter) {
    case ChatSessionListFilter::Active:
        return QStringLiteral("active");
    case ChatSessionListFilter::Archived:
        return QStringLiteral("archived");
    case ChatSessionListFilter::All:
        return QStringLiteral("all");
    }
    return QStringLiteral("active");
}

std::optional<ChatSessionListFilter> fromRawValue(const QString &raw)
{
    // Each candidate is compared through rawValue, so the texts stand in one place; a filter
    // missing from this list can be written but not read back.
    for (auto filter : {ChatSessionListFilter::Active, ChatSessionListFilter::Archived, ChatSessionListFilter::All}) {
        if (raw == rawValue(filter))
            return filter;
    }
    return std::nullopt;
}

bool passes(ChatSessionListFilter filter, bool isArchived)
{
    switch (filter) {
    case ChatSessionListFilter::Active:
        return !isArchived;
    case ChatSessionListFilter::Archived:
        return isArchived;
    case ChatSessionListFilter::All:
        return true;
    }
    return true;
}

} // namespace ChatSessionListFilters
