#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Which chats the sidebar lists; remembered as its raw value under the user
// default "dashboard.sessionListFilter".
namespace ChatSessionListFilters {
Q_NAMESPACE
QML_NAMED_ELEMENT(ChatSessionListFilter)

enum class ChatSessionListFilter { Active, Archived, All };
Q_ENUM_NS(ChatSessionListFilter)

QString rawValue(ChatSessionListFilter filter);
// Exact, case-sensitive match; any other text is no filter.
std::optional<ChatSessionListFilter> fromRawValue(const QString &raw);
bool passes(ChatSessionListFilter filter, bool isArchived);

} // namespace ChatSessionListFilters

using ChatSessionListFilter = ChatSessionListFilters::ChatSessionListFilter;
