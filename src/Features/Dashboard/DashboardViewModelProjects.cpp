// The chats a removed project or a deleted agent leaves behind.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Workspace/ProjectFolders.h"

// Cancels each chat's tasks before its in-memory state goes, then clears its loading mark.
// forgetProjectChats and removeDeletedAgentState both come through here; the store is not touched,
// so stored chats are the caller's concern.
void DashboardViewModel::dropConversations(const QSet<QUuid> &sessionIds)
{
    // A working copy: the loop edits it and the state is set once, after the last id.
    QSet<QUuid> loading = chatState()->loadingSessionIds();
    for (const QUuid &sessionId : sessionIds) {
        cancelTasks(sessionId);
        chatState()->removeInactiveSession(sessionId);
        loading.remove(sessionId);
    }
    chatState()->setLoadingSessionIds(loading);
}

// Collects the ids first, because deleteSessions takes away the index entries they are read from.
// Agent and project must both match, so another agent's chats under the same project id stay.
void DashboardViewModel::forgetProjectChats(const QString &projectId, const QString &agentId)
{
    QSet<QUuid> removed;
    for (const ChatSessionMetadata &entry : chatSessionStore()->index()) {
        if (entry.agentId == agentId && entry.projectId == projectId)
            removed.insert(entry.id);
    }
    // A pending chat is kept outside the index, so it is looked up separately. Its id is read
    // before the remove, which invalidates the iterator.
    const auto pending = m_pendingSessionMetadataByAgent.constFind(agentId);
    if (pending != m_pendingSessionMetadataByAgent.cend() && pending->projectId == projectId) {
        removed.insert(pending->id);
        m_pendingSessionMetadataByAgent.remove(agentId);
    }
    const auto selected = selectedSessionId(agentId);
    // Settled before anything is dropped; with no selection it is false and the block that
    // promotes another chat is skipped.
    const bool selectedRemoved = selected && removed.contains(*selected);

    dropConversations(removed);
    for (const QUuid &sessionId : removed) {
        // The key must match in lower case: agent "Main" and project "P1" give
        // "agent:main:project:p1:" followed by the id without braces.
        const QString key = QStringLiteral("agent:%1:project:%2:%3")
                                .arg(agentId, projectId, sessionId.toString(QUuid::WithoutBraces))
                                .toLower();
        m_composerState->appliedSessionModels.remove(key);
    }
    chatSessionStore()->deleteSessions(agentId, projectId);
    if (m_activeProjectIdByAgent.value(agentId) == projectId)
        m_activeProjectIdByAgent.remove(agentId);
    if (selectedRemoved) {
        selectSession(agentId, std::nullopt);
        chatState()->setMessages(agentId, {});
        // Set before promoteNextSession, so the flag is already up when another chat takes over.
        m_shouldSuppressNextSessionSwitchBottomScroll = true;
        promoteNextSession(agentId, std::nullopt);
    }
    m_chatViewModel->recomputeIsSendingMessage();
}

// Gathers the agent's chats from both the sidebar lists and the store's index; the set merges ids
// found in both.
void DashboardViewModel::removeDeletedAgentState(const QString &agentId)
{
    QSet<QUuid> sessions;
    for (const ChatSessionMetadata &entry : sessionState()->sessionsByAgent().value(agentId))
        sessions.insert(entry.id);
    for (const ChatSessionMetadata &entry : chatSessionStore()->index()) {
        if (entry.agentId == agentId)
            sessions.insert(entry.id);
    }
    dropConversations(sessions);

    QHash<QString, QList<ChatMessage>> live = chatState()->chatMessagesByAgent();
    if (live.remove(agentId))
        chatState()->setChatMessagesByAgent(live);
    selectSession(agentId, std::nullopt);
    m_pendingSessionMetadataByAgent.remove(agentId);
    SessionsByAgent lists = sessionState()->sessionsByAgent();
    lists.remove(agentId);
    sessionState()->setSessionsByAgent(lists);
    // Another agent's selection is left alone; if the deleted one was selected, the window falls
    // back to "main" and the chat tab.
    if (selectedAgentId() == agentId) {
        setSelectedAgentId(QStringLiteral("main"));
        selectTab(DashboardTab::Chat);
    }

    chatSessionStore()->loadIndex();
    rebuildSessionsMirror();
    // The rebuild may list the agent again, so its entry is taken out a second time.
    lists = sessionState()->sessionsByAgent();
    lists.remove(agentId);
    sessionState()->setSessionsByAgent(lists);
    m_chatViewModel->recomputeIsSendingMessage();
}

// The callbacks hold a bare this, so the operations must not be called once the view model is
// gone.
ProjectFolderOperations DashboardViewModel::projectOperations()
{
    ProjectFolderOperations operations;
    operations.navigation = sessionState();
    operations.store = chatSessionStore();
    operations.sessionsChanged = [this] { rebuildSessionsMirror(); };
    operations.startChat = [this](const QString &agentId, const QString &projectId) {
        createNewSession(agentId, projectId);
    };
    // Takes the project first and the agent second, the reverse of startChat; both are QString, so
    // the compiler won't catch a swap.
    operations.forgetChats = [this](const QString &projectId, const QString &agentId) {
        forgetProjectChats(projectId, agentId);
    };
    operations.agentName = [this](const QString &agentId) { return agentDisplayName(agentId); };
    operations.log = [this](const QString &line) { logChat(line); };
    operations.showSuccess = [this](const QString &message) { showSuccessMessage(message); };
    operations.showError = [this](const QString &message) { showErrorMessage(message); };
    return operations;
}
