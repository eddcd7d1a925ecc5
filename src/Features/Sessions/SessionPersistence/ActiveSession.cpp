/*
 * Finds or makes the chat that an agent's messages belong to. An existing selection wins at once;
 * otherwise a stored chat of the same project may be adopted, and failing that a new one is built
 * from the seed messages and saved. Both of the latter paths end by recording the choice in the
 * navigation state, so the next call for that agent returns the same id.
 */
#include "Features/Sessions/SessionPersistence/ActiveSession.h"

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"

namespace ActiveSession {

namespace {
constexpr int titleLength = 30;

void select(SessionNavigationState &state, const QString &agentId, const QUuid &sessionId)
{
    // The state hands out the whole map, so one agent's entry is changed in a copy and the other
    // agents keep theirs.
    SelectedSessionIdByAgent selection = state.selectedSessionIdByAgent();
    selection.insert(agentId, sessionId);
    state.setSelectedSessionIdByAgent(selection);
}

ChatSession newSession(const QString &agentId, const QList<ChatMessage> &seedMessages,
                       const std::optional<QString> &activeProjectId, const SessionNavigationState &state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ChatSession session;
    session.id = QUuid::createUuid();
    session.agentId = agentId;
    session.title = ChatSession::deriveTitle(seedMessages, titleLength);
    session.createdAt = now;
    session.updatedAt = now;
    session.messages = seedMessages;
    if (activeProjectId) {
        const ProjectsById projects = state.projectsById();
        // An id that names no known project leaves the chat without project fields.
        if (const auto project = projects.constFind(*activeProjectId); project != projects.cend()) {
            session.projectId = project->id;
            session.projectRoot = project->rootPath;
            session.projectDisplayName = project->displayName;
        }
    }
    return session;
}
}

QUuid ensureActiveSessionId(const QString &agentId, const QList<ChatMessage> &seedMessages,
                            const std::optional<QString> &activeProjectId, SessionNavigationState &state,
                            ChatSessionStore &store, StoredChats stored)
{
    const SelectedSessionIdByAgent selected = state.selectedSessionIdByAgent();
    if (const auto active = selected.constFind(agentId); active != selected.cend())
        return *active;

    if (stored == StoredChats::Adopt) {
        for (const ChatSessionMetadata &entry : store.sessions(agentId, false)) {
            // Both sides are optional, so with no active project only a chat without a project
            // matches.
            if (entry.projectId == activeProjectId) {
                select(state, agentId, entry.id);
                return entry.id;
            }
        }
    }

    const ChatSession session = newSession(agentId, seedMessages, activeProjectId, state);
    // Saved before it is selected, so the selection does not name a chat the store was never
    // given.
    store.saveSession(session);
    select(state, agentId, session.id);
    return session.id;
}

} // namespace ActiveSession
