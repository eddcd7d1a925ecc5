// The sidebar's actions on a chat row, its list filter and the export.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Models/ChatExportFileName.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"
#include "Platform/IsoDateText.h"

#include <QSaveFile>
#include <QSettings>

namespace {

// Text that is not a UUID gives a null QUuid rather than an error.
QUuid uuid(const QString &text)
{
    return QUuid::fromString(text);
}

} // namespace

// A chat without metadata is taken to belong to the selected agent.
QString DashboardViewModel::agentOf(const QUuid &sessionId) const
{
    const auto metadata = sessionMetadata(sessionId);
    return metadata ? metadata->agentId : selectedAgentId();
}

// A title of blanks leaves the chat unchanged. Like the other row edits, it loads the stored chat,
// changes it, saves it and then rebuilds the lists, so that they show the saved state.
void DashboardViewModel::renameSession(const QString &sessionId, const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    auto session = chatSessionStore()->loadSession(uuid(sessionId));
    if (!session)
        return;
    session->title = trimmed;
    session->updatedAt = QDateTime::currentDateTimeUtc();
    chatSessionStore()->saveSession(*session);
    rebuildSessionsMirror();
}

void DashboardViewModel::deleteSession(const QString &sessionId)
{
    const QUuid id = uuid(sessionId);
    // Agent and selection are read before the delete; afterwards the metadata may be gone and
    // agentOf would fall back to the selected agent.
    const QString agentId = agentOf(id);
    const bool wasActive = selectedSessionId(agentId) == id;
    cancelTasks(id);
    chatSessionStore()->deleteSession(id);
    chatState()->removeInactiveSession(id);
    // With no pending chat, value() gives a default-built entry, whose id matches no real chat.
    if (m_pendingSessionMetadataByAgent.value(agentId).id == id)
        m_pendingSessionMetadataByAgent.remove(agentId);
    if (wasActive) {
        // Must be set before the promotion. The agent's active project is passed along, where
        // forgetProjectChats passes none.
        m_shouldSuppressNextSessionSwitchBottomScroll = true;
        promoteNextSession(agentId, m_activeProjectIdByAgent.value(agentId));
    }
    rebuildSessionsMirror();
    m_chatViewModel->recomputeIsSendingMessage();
}

// Leaves updatedAt alone, unlike renaming and archiving, so pinning does not count as a change to
// the chat.
void DashboardViewModel::togglePinSession(const QString &sessionId)
{
    auto session = chatSessionStore()->loadSession(uuid(sessionId));
    if (!session)
        return;
    session->isPinned = !session->isPinned;
    chatSessionStore()->saveSession(*session);
    rebuildSessionsMirror();
}

void DashboardViewModel::archiveSession(const QString &sessionId)
{
    const QUuid id = uuid(sessionId);
    const QString agentId = agentOf(id);
    const bool wasActive = selectedSessionId(agentId) == id;
    auto session = chatSessionStore()->loadSession(id);
    if (!session)
        return;
    session->isArchived = true;
    session->updatedAt = QDateTime::currentDateTimeUtc();
    chatSessionStore()->saveSession(*session);
    // Runs after the save, so the store already holds the chat as archived when another one is
    // promoted.
    if (wasActive)
        promoteNextSession(agentId, m_activeProjectIdByAgent.value(agentId));
    rebuildSessionsMirror();
}

// A chat that is not archived returns early and keeps its updatedAt. The selection is not changed.
void DashboardViewModel::unarchiveSession(const QString &sessionId)
{
    auto session = chatSessionStore()->loadSession(uuid(sessionId));
    if (!session || !session->isArchived)
        return;
    session->isArchived = false;
    session->updatedAt = QDateTime::currentDateTimeUtc();
    chatSessionStore()->saveSession(*session);
    rebuildSessionsMirror();
}

// The choice goes into the state for this run and into QSettings as a raw value for later ones;
// the lists are then rebuilt under the new filter.
void DashboardViewModel::setSessionListFilter(ChatSessionListFilter filter)
{
    if (sessionState()->sessionListFilter() == filter)
        return;
    sessionState()->setSessionListFilter(filter);
    QSettings().setValue(QLatin1String(SessionNavigationState::sessionListFilterKey),
                         ChatSessionListFilters::rawValue(filter));
    rebuildSessionsMirror();
}

// An empty name means the chat could not be loaded.
QString DashboardViewModel::exportFileName(const QString &sessionId)
{
    const auto session = chatSessionStore()->loadSession(uuid(sessionId));
    return session ? chatExportFileName(session->title) : QString();
}

// A chat that cannot be loaded returns false without a toast; a failed write shows one.
bool DashboardViewModel::exportSession(const QString &sessionId, const QString &targetPath)
{
    const auto session = chatSessionStore()->loadSession(uuid(sessionId));
    if (!session)
        return false;
    const QByteArray markdown = sessionMarkdown(*session).toUtf8();
    QSaveFile file(targetPath);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
    // write leaves an existing file as it was. Sizes are compared in UTF-8 bytes: "é" counts as
    // two.
    if (file.open(QIODevice::WriteOnly) && file.write(markdown) == markdown.size() && file.commit())
        return true;
    showErrorMessage(I18n::format(QStringLiteral("dashboard.session.exportFailed"),
                                  QStringLiteral("Could not export the chat: %s"), {file.errorString()}));
    return false;
}

// The title and dates go in through one arg call, so a "%2" in a title stays as typed. The two
// spaces after the created date are a Markdown line break.
QString DashboardViewModel::sessionMarkdown(const ChatSession &session)
{
    QString text = QStringLiteral("# %1\n\n_Created: %2_  \n_Updated: %3_\n\n---\n\n")
                       .arg(session.title, IsoDateText::seconds(session.createdAt), IsoDateText::seconds(session.updatedAt));
    for (const ChatMessage &message : session.messages) {
        // Any role other than user is labelled as the assistant. The content is appended rather
        // than passed to arg, which keeps its percent signs.
        const bool fromUser = message.role == ChatMessage::ChatRole::user;
        text += (fromUser ? QStringLiteral("**User**:\n\n") : QStringLiteral("**Assistant**:\n\n")) + message.content
                + QStringLiteral("\n\n---\n\n");
    }
    return text;
}
