/*
 * Carries out what a user can do to a chat in the session list. Most actions take the chat's id as
 * text, load the whole session from the store, change the loaded copy, save it and then announce
 * that the lists changed; when no session loads they stop without saving. Deleting and archiving
 * also look up whether the chat was the selected one before they change anything, since the
 * selection may have to move on. Exporting only reads the session and writes it as Markdown to a
 * path the caller gives.
 */
#include "Features/Sessions/Services/ChatSessionListActions.h"

#include "Features/Sessions/Models/ChatExportFileName.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/IsoDateText.h"

#include <QSettings>

namespace {

QUuid uuid(const QString &text)
{
    // Text that is not a UUID gives the null id rather than an error, so it is the load that tells
    // whether there is such a chat.
    return QUuid::fromString(text);
}

} // namespace

ChatSessionListActions::ChatSessionListActions(ChatSessionListOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
}

void ChatSessionListActions::renameSession(const QString &sessionId, const QString &title)
{
    const QString trimmed = title.trimmed();
    // A title of only spaces changes nothing, while "  Trip " is saved as "Trip".
    if (trimmed.isEmpty())
        return;
    auto session = m_operations.store->loadSession(uuid(sessionId));
    if (!session)
        return;
    session->title = trimmed;
    session->updatedAt = QDateTime::currentDateTimeUtc();
    m_operations.store->saveSession(*session);
    m_operations.listsChanged();
}

void ChatSessionListActions::deleteSession(const QString &sessionId)
{
    const QUuid id = uuid(sessionId);
    const QString agentId = m_operations.agentOf(id);
    // Read before the deletion, because `deleted` has to be told how things stood while the chat
    // existed. The selection is that of the chat's own agent.
    const bool wasActive = m_operations.selectedSessionId(agentId) == id;
    // Runs are cancelled first, so none is left working for a chat that is already gone.
    m_operations.cancelRuns(id);
    m_operations.store->deleteSession(id);
    // Takes the place of the `listsChanged` call that the other changes to a chat end with.
    m_operations.deleted(id, agentId, wasActive);
}

void ChatSessionListActions::togglePinSession(const QString &sessionId)
{
    auto session = m_operations.store->loadSession(uuid(sessionId));
    if (!session)
        return;
    // updatedAt stays as it is: pinning does not count as a change to the chat, unlike renaming or
    // archiving.
    session->isPinned = !session->isPinned;
    m_operations.store->saveSession(*session);
    m_operations.listsChanged();
}

void ChatSessionListActions::archiveSession(const QString &sessionId)
{
    const QUuid id = uuid(sessionId);
    const QString agentId = m_operations.agentOf(id);
    const bool wasActive = m_operations.selectedSessionId(agentId) == id;
    auto session = m_operations.store->loadSession(id);
    if (!session)
        return;
    session->isArchived = true;
    session->updatedAt = QDateTime::currentDateTimeUtc();
    m_operations.store->saveSession(*session);
    // Comes after the save, so the store already has this chat as archived when the next one is
    // picked.
    if (wasActive)
        m_operations.promoteNext(agentId);
    m_operations.listsChanged();
}

void ChatSessionListActions::unarchiveSession(const QString &sessionId)
{
    auto session = m_operations.store->loadSession(uuid(sessionId));
    // A chat that is not archived keeps its date and is not saved again.
    if (!session || !session->isArchived)
        return;
    session->isArchived = false;
    session->updatedAt = QDateTime::currentDateTimeUtc();
    m_operations.store->saveSession(*session);
    m_operations.listsChanged();
}

void ChatSessionListActions::setSessionListFilter(ChatSessionListFilter filter)
{
    // Choosing the current filter again neither writes the settings nor refreshes the lists.
    if (m_operations.state->sessionListFilter() == filter)
        return;
    m_operations.state->setSessionListFilter(filter);
    QSettings().setValue(QLatin1String(SessionNavigationState::sessionListFilterKey),
                         ChatSessionListFilters::rawValue(filter));
    m_operations.listsChanged();
}

QString ChatSessionListActions::exportFileName(const QString &sessionId)
{
    const auto session = m_operations.store->loadSession(uuid(sessionId));
    // An empty name tells the caller that the chat could not be loaded.
    return session ? chatExportFileName(session->title) : QString();
}

bool ChatSessionListActions::exportSession(const QString &sessionId, const QString &targetPath)
{
    const auto session = m_operations.store->loadSession(uuid(sessionId));
    // No message is shown for a chat that does not load; only a failed write reaches `showError`.
    if (!session)
        return false;
    const QByteArray markdown = sessionMarkdown(*session).toUtf8();
    // A file the user picked: kept where a link points and with the mode it had.
    const auto written = AtomicFileWriter::writeBytes(
        targetPath, markdown,
        {AtomicFileWriter::Links::Follow, AtomicFileWriter::Folder::MustExist, AtomicFileWriter::FileMode::KeepExisting});
    if (written)
        return true;
    m_operations.showError(I18n::format(QStringLiteral("dashboard.session.exportFailed"),
                                        QStringLiteral("Could not export the chat: %s"), {written.error()}));
    return false;
}

QString ChatSessionListActions::sessionMarkdown(const ChatSession &session)
{
    // The two spaces before the line break are Markdown's hard break and keep the dates on
    // separate lines. All three values go in with one `arg` call, so a title containing "%2" is
    // not filled in itself.
    QString text = QStringLiteral("# %1\n\n_Created: %2_  \n_Updated: %3_\n\n---\n\n")
                       .arg(session.title, IsoDateText::seconds(session.createdAt), IsoDateText::seconds(session.updatedAt));
    for (const ChatMessage &message : session.messages) {
        const bool fromUser = message.role == ChatMessage::ChatRole::user;
        // The content goes in unescaped, so Markdown in a message stays Markdown. Any role other
        // than user is headed as the assistant.
        text += (fromUser ? QStringLiteral("**User**:\n\n") : QStringLiteral("**Assistant**:\n\n")) + message.content
                + QStringLiteral("\n\n---\n\n");
    }
    return text;
}
