/*
 * Turns past sessions and the files that could not be read into rows for a list, and opens a past
 * session on request. present() stores the sessions, the callback and the current label, then has
 * rowsOf() build the rows and passes them to the rows model. switchToSession() later looks an id
 * up in those stored sessions, so it can only open what the last present() brought.
 */
#include "Features/Collab/Panel/CollabPanelHistory.h"

#include "Features/Collab/Panel/CollabPanelRowsModel.h"
#include "Features/Collab/Panel/CollabSessionLabel.h"
#include "Localization/I18n.h"

#include <algorithm>

CollabPanelHistory::CollabPanelHistory(QObject *parent)
    : QObject(parent)
    , m_rows(new CollabPanelRowsModel({"sessionId", "taskDescription", "createdText", "subtasksText", "phase",
                                       "menuLabel", "isUnreadable"},
                                      this))
{
}

void CollabPanelHistory::present(const QList<CollabSession> &sessions, const QList<UnreadableSessionFile> &unreadable,
                                 const std::optional<CollabSession> &current, SwitchToSession switchToSession)
{
    // Replaced on each call, whether or not the lists differ, since std::function values cannot be
    // compared with each other.
    m_switchToSession = std::move(switchToSession);
    const QString currentLabel = current ? CollabSessionLabel::sessionMenuLabel(*current, true) : QString();
    // Reads the old members, so it must stand before they are assigned. Only the total and the
    // label count: going from 3 sessions and 1 unreadable file to 4 and 0 emits nothing, while the
    // rows are still refreshed.
    const bool changes = m_sessions.size() + m_unreadableCount != sessions.size() + unreadable.size()
                         || m_currentMenuLabel != currentLabel;
    m_sessions = sessions;
    m_unreadableCount = unreadable.size();
    m_currentMenuLabel = currentLabel;
    // rowsOf() takes the sessions from m_sessions, so the new ones must be stored by now.
    m_rows->setRows(rowsOf(unreadable));
    if (changes)
        Q_EMIT changed();
}

void CollabPanelHistory::switchToSession(const QString &sessionId)
{
    for (const CollabSession &session : std::as_const(m_sessions)) {
        // The first session with this id wins; an unknown id or an unset callback does nothing.
        if (session.id == sessionId && m_switchToSession) {
            m_switchToSession(session);
            return;
        }
    }
}

QList<QVariantMap> CollabPanelHistory::rowsOf(const QList<UnreadableSessionFile> &unreadable) const
{
    QList<QVariantMap> rows;
    for (const CollabSession &session : m_sessions) {
        // Skipped and failed tasks are not counted: with 3 completed, 1 skipped and 1 failed, the
        // text gets 3 and 5.
        const auto completed = std::count_if(session.subtasks.cbegin(), session.subtasks.cend(), [](const auto &task) {
            return task.status.kind == CollabTaskStatus::Kind::completed;
        });
        const QString subtasksText = session.subtasks.isEmpty()
            ? QString()
            : I18n::format(QStringLiteral("collab.history.subtasks"), std::nullopt,
                           {qint64(completed), qint64(session.subtasks.size())});
        rows << QVariantMap{{CollabPanelRowsModel::keyName, session.id},
                            {QStringLiteral("sessionId"), session.id},
                            {QStringLiteral("taskDescription"), session.taskDescription},
                            {QStringLiteral("createdText"), CollabSessionLabel::createdText(session.createdAt)},
                            {QStringLiteral("subtasksText"), subtasksText},
                            {QStringLiteral("phase"), int(session.phase)},
                            {QStringLiteral("menuLabel"), CollabSessionLabel::sessionMenuLabel(session, false)},
                            {QStringLiteral("isUnreadable"), false}};
    }
    for (const UnreadableSessionFile &file : unreadable) {
        // The file's name and the parser's reason stay in the log: neither tells a person what to do.
        const QString text = I18n::t(QStringLiteral("collab.history.unreadable"));
        // The phase only fills its role here; isUnreadable is what tells such a row from a session
        // in that phase.
        rows << QVariantMap{{CollabPanelRowsModel::keyName, file.fileName},
                            {QStringLiteral("sessionId"), QString()},
                            {QStringLiteral("taskDescription"), text},
                            {QStringLiteral("createdText"), QString()},
                            {QStringLiteral("subtasksText"), QString()},
                            {QStringLiteral("phase"), int(CollabPhase::Clarifying)},
                            {QStringLiteral("menuLabel"), text},
                            {QStringLiteral("isUnreadable"), true}};
    }
    return rows;
}
