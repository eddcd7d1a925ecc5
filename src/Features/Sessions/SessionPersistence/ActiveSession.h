#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class ChatSessionStore;
class SessionNavigationState;

// The chat a turn goes to: every send and every save of a changed
// conversation asks for it first, through the dashboard.
namespace ActiveSession {

// Whether an agent without an active chat takes up one of its stored chats.
// A send does not: the chat page then shows an empty new chat, and the turn
// belongs in that, not in a stored chat the page does not show.
enum class StoredChats { Adopt, Ignore };

// Returns the agent's active chat. Without one it takes the agent's first
// listed unarchived chat of the active project (or of no project) when
// `stored` allows, else it makes, saves and selects a new chat titled from
// the seed messages.
QUuid ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &seedMessages,
                            const std::optional<QString> &activeProjectId, SessionNavigationState &state,
                            ChatSessionStore &store, StoredChats stored = StoredChats::Adopt);

} // namespace ActiveSession
