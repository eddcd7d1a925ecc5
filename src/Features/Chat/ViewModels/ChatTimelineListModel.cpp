#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include "Features/Chat/Models/ChatTimelineScrollTarget.h"

namespace {

QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalDate(const std::optional<QDateTime> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariantList eventList(const QList<ChatActivityEvent> &events)
{
    QVariantList list;
    list.reserve(events.size());
    for (const ChatActivityEvent &event : events) {
        list.append(QVariantMap{
            {QStringLiteral("id"), event.id},
            {QStringLiteral("kind"), ChatActivityEvent::rawValue(event.kind)},
            {QStringLiteral("title"), event.title()},
            {QStringLiteral("systemImage"), ChatActivityEvent::systemImage(event.kind)},
            {QStringLiteral("count"), event.count},
            {QStringLiteral("detail"), optionalText(event.detail)},
            {QStringLiteral("details"), event.details},
        });
    }
    return list;
}

QVariantList urlList(const QList<QUrl> &urls)
{
    QVariantList list;
    for (const QUrl &url : urls)
        list.append(url);
    return list;
}

QVariant runValue(const std::optional<ChatRunPresentationState> &run, int role)
{
    if (!run)
        return role == ChatTimelineListModel::CancellationRequestedRole ? QVariant(false) : QVariant();
    switch (role) {
    case ChatTimelineListModel::RunPhaseRole: return run->phase.name();
    case ChatTimelineListModel::RunAttemptRole:
        return run->phase.kind == ChatRunPhase::Case::reconnecting ? run->phase.attempt : run->phase.attempts;
    case ChatTimelineListModel::RunMaxAttemptsRole: return run->phase.maxAttempts;
    case ChatTimelineListModel::CancellationRequestedRole: return run->cancellationRequested;
    default: return {};
    }
}

QVariant loadingData(const ChatLoadingRowModel &row, int role)
{
    switch (role) {
    case ChatTimelineListModel::IdRole: return ChatMessage::uuidText(row.id);
    case ChatTimelineListModel::TagRole: return ChatTimelineScrollTarget::loadingTag(row.id);
    case ChatTimelineListModel::IsLoadingRowRole: return true;
    case ChatTimelineListModel::RoleRole: return ChatMessage::roleRawValue(ChatMessage::ChatRole::assistant);
    case ChatTimelineListModel::TimestampRole: return optionalDate(row.timestamp);
    case ChatTimelineListModel::ActivityEventsRole: return eventList(row.activityEvents);
    case ChatTimelineListModel::RunPhaseRole:
    case ChatTimelineListModel::RunAttemptRole:
    case ChatTimelineListModel::RunMaxAttemptsRole:
    case ChatTimelineListModel::CancellationRequestedRole: return runValue(row.runState, role);
    default: return {};
    }
}

QVariant messageData(const ChatMessageRowModel &row, int role)
{
    switch (role) {
    case ChatTimelineListModel::IdRole:
    case ChatTimelineListModel::TagRole: return ChatMessage::uuidText(row.id);
    case ChatTimelineListModel::IsLoadingRowRole: return false;
    case ChatTimelineListModel::RoleRole: return ChatMessage::roleRawValue(row.role);
    case ChatTimelineListModel::ContentRole: return row.content;
    case ChatTimelineListModel::VisibleContentRole: return row.visibleContent;
    case ChatTimelineListModel::AgentIdRole: return optionalText(row.agentId);
    case ChatTimelineListModel::AgentEmojiRole: return optionalText(row.agentEmoji);
    case ChatTimelineListModel::AttachmentsRole: return urlList(row.attachments);
    case ChatTimelineListModel::TaskStatusRole: return ChatMessage::statusRawValue(row.taskStatus);
    case ChatTimelineListModel::ScrollTargetIdRole:
        return row.scrollTargetId ? QVariant(ChatMessage::uuidText(*row.scrollTargetId)) : QVariant();
    case ChatTimelineListModel::TimestampRole: return optionalDate(row.timestamp);
    case ChatTimelineListModel::CompletedAtRole: return optionalDate(row.completedAt);
    case ChatTimelineListModel::ActivityEventsRole: return eventList(row.activityEvents);
    case ChatTimelineListModel::RunPhaseRole:
    case ChatTimelineListModel::RunAttemptRole:
    case ChatTimelineListModel::RunMaxAttemptsRole:
    case ChatTimelineListModel::CancellationRequestedRole: return runValue(row.runState, role);
    case ChatTimelineListModel::IsStreamingDraftRole: return row.isStreamingDraft;
    case ChatTimelineListModel::AllowsRichMarkdownRole: return row.allowsRichMarkdown;
    case ChatTimelineListModel::IsJumpHighlightedRole: return row.isJumpHighlighted;
    case ChatTimelineListModel::FileReferencesRole: return row.fileReferences;
    case ChatTimelineListModel::WorkspaceRootPathRole: return optionalText(row.workspaceRootPath);
    default: return {};
    }
}

} // namespace

ChatTimelineListModel::ChatTimelineListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ChatTimelineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatTimelineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    return row.isLoading ? loadingData(row.loading, role) : messageData(row.message, role);
}

QHash<int, QByteArray> ChatTimelineListModel::roleNames() const
{
    return {
        {IdRole, "messageId"},
        {TagRole, "tag"},
        {IsLoadingRowRole, "isLoadingRow"},
        {RoleRole, "role"},
        {ContentRole, "content"},
        {VisibleContentRole, "visibleContent"},
        {AgentIdRole, "agentId"},
        {AgentEmojiRole, "agentEmoji"},
        {AttachmentsRole, "attachments"},
        {TaskStatusRole, "taskStatus"},
        {ScrollTargetIdRole, "scrollTargetId"},
        {TimestampRole, "timestamp"},
        {CompletedAtRole, "completedAt"},
        {ActivityEventsRole, "activityEvents"},
        {RunPhaseRole, "runPhase"},
        {RunAttemptRole, "runAttempt"},
        {RunMaxAttemptsRole, "runMaxAttempts"},
        {CancellationRequestedRole, "cancellationRequested"},
        {IsStreamingDraftRole, "isStreamingDraft"},
        {AllowsRichMarkdownRole, "allowsRichMarkdown"},
        {IsJumpHighlightedRole, "isJumpHighlighted"},
        {FileReferencesRole, "fileReferences"},
        {WorkspaceRootPathRole, "workspaceRootPath"},
    };
}

void ChatTimelineListModel::update(const ChatTimelineSnapshotCache::Inputs &inputs)
{
    apply(m_cache.snapshot(inputs), ChatTimelineSnapshotCache::shownMessages(inputs));
}

QList<ChatTimelineListModel::Row> ChatTimelineListModel::orderedRows(const ChatTimelineSnapshot &snapshot,
                                                                     const QList<ChatMessage> &shownMessages)
{
    QList<Row> rows;
    rows.reserve(shownMessages.size());
    qsizetype nextMessage = 0;
    qsizetype nextLoading = 0;
    // Both row lists are in message order; merge them by walking the messages.
    for (const ChatMessage &message : shownMessages) {
        if (nextMessage < snapshot.messageRows.size() && snapshot.messageRows[nextMessage].id == message.id)
            rows.append(Row{false, snapshot.messageRows[nextMessage++], {}});
        else if (nextLoading < snapshot.loadingRows.size() && snapshot.loadingRows[nextLoading].id == message.id)
            rows.append(Row{true, {}, snapshot.loadingRows[nextLoading++]});
    }
    return rows;
}

void ChatTimelineListModel::apply(const ChatTimelineSnapshot &snapshot, const QList<ChatMessage> &shownMessages)
{
    const QList<Row> next = orderedRows(snapshot, shownMessages);
    QSet<QUuid> nextIds;
    for (const Row &row : next)
        nextIds.insert(row.id());

    removeMissing(nextIds);
    if (!insertNew(next)) {
        beginResetModel();
        m_rows = next;
        endResetModel();
        return;
    }
    markChanged(next);
}

void ChatTimelineListModel::removeMissing(const QSet<QUuid> &keep)
{
    for (qsizetype end = m_rows.size(); end > 0;) {
        if (keep.contains(m_rows[end - 1].id())) {
            --end;
            continue;
        }
        qsizetype start = end - 1;
        while (start > 0 && !keep.contains(m_rows[start - 1].id()))
            --start;
        beginRemoveRows({}, int(start), int(end - 1));
        m_rows.remove(start, end - start);
        endRemoveRows();
        end = start;
    }
}

// Inserts rows that are new, when the remaining rows keep their order.
bool ChatTimelineListModel::insertNew(const QList<Row> &next)
{
    QSet<QUuid> existing;
    for (const Row &row : std::as_const(m_rows))
        existing.insert(row.id());
    qsizetype matched = 0;
    for (const Row &row : next) {
        if (matched < m_rows.size() && m_rows[matched].id() == row.id())
            ++matched;
        else if (existing.contains(row.id()))
            return false;
    }
    if (matched != m_rows.size())
        return false;

    for (qsizetype i = 0; i < next.size();) {
        if (i < m_rows.size() && m_rows[i].id() == next[i].id()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < next.size() && !existing.contains(next[end].id()))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        for (qsizetype k = i; k < end; ++k)
            m_rows.insert(k, next[k]);
        endInsertRows();
        i = end;
    }
    return true;
}

void ChatTimelineListModel::markChanged(const QList<Row> &next)
{
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (m_rows[i] == next[i])
            continue;
        qsizetype end = i + 1;
        while (end < next.size() && !(m_rows[end] == next[end]))
            ++end;
        for (qsizetype k = i; k < end; ++k)
            m_rows[k] = next[k];
        Q_EMIT dataChanged(index(int(i)), index(int(end - 1)));
        i = end;
    }
}
