// How a chat of the chat pane is named on the gateway, and the project and
// index entry a turn reads around it.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"

QString ChatViewModel::sessionKeyForAgent(const QString &agentId, const QUuid &sessionId) const
{
    return ChatSessionKeys::sessionKey(agentId, activeProjectId(agentId), sessionId);
}

std::optional<QString> ChatViewModel::activeProjectId(const QString &agentId) const
{
    return ChatSessionKeys::activeProjectId(*m_navigation, *m_sessionFiles, agentId);
}

std::optional<ChatProjectRecord> ChatViewModel::activeProject(const QString &agentId) const
{
    const auto projectId = activeProjectId(agentId);
    return projectId ? m_navigation->project(*projectId) : std::nullopt;
}

std::optional<ChatSessionEntry> ChatViewModel::sessionMetadata(const QUuid &sessionId) const
{
    return m_sessionFiles->sessionEntry(sessionId);
}
