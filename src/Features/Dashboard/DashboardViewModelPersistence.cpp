// Saving and restoring chats is the persistence's; the window says which chat is whose.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Services/ChatSessionFilePort.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/ChatSessionPersistence.h"

ChatSessionPersistenceOperations DashboardViewModel::persistenceOperations()
{
    ChatSessionPersistenceOperations operations;
    operations.store = chatSessionStore();
    operations.state = sessionState();
    operations.chat = chatState();
    operations.files = m_sessionFiles.get();
    operations.selectedAgentId = [this] { return selectedAgentId(); };
    operations.selectedSessionId = [this](const QString &agentId) { return selectedSessionId(agentId); };
    operations.activeSessionIdForSave = [this](const QString &agentId, const QList<ChatMessage> &seedMessages) {
        return activeSessionIdForSave(agentId, seedMessages);
    };
    operations.activeProjectId = [this](const QString &agentId) { return activeProjectIdForAgent(agentId); };
    operations.sessionKey = [this](const QString &agentId, const QUuid &sessionId) {
        return m_chatViewModel->sessionKeyForAgent(agentId, sessionId);
    };
    operations.discardEmptyPending = [this](const QString &agentId) { discardEmptyPendingSessionIfNeeded(agentId); };
    operations.listsChanged = [this] { rebuildSessionsMirror(); };
    return operations;
}

// Runs once: at once when the store has its index, else on the indexChanged
// that brings it. Every later index change rebuilds the lists.
void DashboardViewModel::restoreSessionsOnceIndexed()
{
    ChatSessionStore *store = chatSessionStore();
    if (!store->isIndexLoaded()) {
        connect(store, &ChatSessionStore::indexChanged, this, &DashboardViewModel::restoreSessionsOnceIndexed,
                Qt::SingleShotConnection);
        return;
    }
    rebuildSessionsMirror();
    m_persistence->restoreActiveSessions();
    connect(store, &ChatSessionStore::indexChanged, this, &DashboardViewModel::rebuildSessionsMirror,
            Qt::QueuedConnection);
    m_sessionsRestored = true;
    Q_EMIT sessionsRestoredChanged();
    // Recovered replies go into the chats just restored.
    m_chatViewModel->recoverInFlightRunsOnLaunch();
}
