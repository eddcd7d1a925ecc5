#include "Features/Sessions/Models/ChatSessionListFilter.h"

namespace ChatSessionListFilters {

QString rawValue(ChatSessionListFilter filter)
{
    switch (filter) {
    case ChatSessionListFilter::active:
        return QStringLiteral("active");
    case ChatSessionListFilter::archived:
        return QStringLiteral("archived");
    case ChatSessionListFilter::all:
        return QStringLiteral("all");
    }
    return QStringLiteral("active");
}

std::optional<ChatSessionListFilter> fromRawValue(const QString &raw)
{
    for (auto filter : {ChatSessionListFilter::active, ChatSessionListFilter::archived, ChatSessionListFilter::all}) {
        if (raw == rawValue(filter))
            return filter;
    }
    return std::nullopt;
}

bool passes(ChatSessionListFilter filter, bool isArchived)
{
    switch (filter) {
    case ChatSessionListFilter::active:
        return !isArchived;
    case ChatSessionListFilter::archived:
        return isArchived;
    case ChatSessionListFilter::all:
        return true;
    }
    return true;
}

} // namespace ChatSessionListFilters
