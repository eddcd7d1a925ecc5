/*
 * Keeps one row per shown message, pairing what it was built from (message, stream, run) with the
 * display values derived from that. Whole snapshots enter through update, sync or reset, single
 * changes through the apply, replace and append methods. Either way derive rebuilds the display
 * values, and for a row already shown refreshRow compares them with the old ones and announces
 * just the roles that differ. Two indexes must follow the rows: m_positions after insertions and
 * removals, and m_richIds whenever candidates come, go or change. File references are looked up
 * lazily in data.
 */
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include "Features/Chat/AnswerRendering/MarkdownRenderPolicy.h"
#include "Features/Chat/Models/ChatTimelineScrollTarget.h"

namespace {

using Model = ChatTimelineListModel;

// An absent value becomes an invalid QVariant, which QML sees as undefined and can tell from an
// empty string.
QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalDate(const std::optional<QDateTime> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Flattens the events into maps whose keys QML reads by name. Callers keep the result in the row's
// activityEventsValue, so data does not convert the list on each read.
QVariantList eventList(const QList<ChatActivityEvent> &events)
{
    QVariantList list;
    list.reserve(events.size());
    for (const ChatActivityEvent &event : events) {
        list.append(QVariantMap{
            {QStringLiteral("id"), event.id},
            {QStringLiteral("kind"), ChatActivityEvent::rawValue(event.kind)},
            {QStringLiteral("title"), event.localizedTitle()},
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
    list.reserve(urls.size());
    for (const QUrl &url : urls)
        list.append(url);
    return list;
}

int roleValue(ChatMessage::ChatRole role)
{
    return int(role == ChatMessage::ChatRole::user ? Model::MessageRole::User : Model::MessageRole::Assistant);
}

// Both enums list their cases in the same order.
int statusValue(ChatMessage::TaskStatus status)
{
    return static_cast<int>(status);
}

int phaseValue(ChatRunPhase::Case phase)
{
    return static_cast<int>(phase);
}

// Shared by loading and message rows. Without a run the phase and the counters are undefined, but
// the cancellation flag is a plain false, so a boolean property can still bind to it.
QVariant runValue(const std::optional<ChatRunPresentationState> &run, int role)
{
    if (!run)
        return role == Model::CancellationRequestedRole ? QVariant(false) : QVariant();
    switch (role) {
    case Model::RunPhaseRole: return phaseValue(run->phase.kind);
    case Model::RunAttemptRole:
        // The phase keeps two counters: a reconnecting run reports attempt, any other phase
        // reports attempts.
        return run->phase.kind == ChatRunPhase::Case::reconnecting ? run->phase.attempt : run->phase.attempts;
    case Model::RunMaxAttemptsRole: return run->phase.maxAttempts;
    case Model::CancellationRequestedRole: return run->cancellationRequested;
    default: return {};
    }
}

// The roles runValue answers. They are announced together whenever a run differs, without working
// out which part of it moved.
const QList<int> &runRoles()
{
    static const QList<int> roles{Model::RunPhaseRole, Model::RunAttemptRole, Model::RunMaxAttemptsRole,
                                  Model::CancellationRequestedRole};
    return roles;
}

QVariant loadingData(const ChatLoadingRowModel &row, int role)
{
    switch (role) {
    case Model::IdRole: return ChatMessage::uuidText(row.id);
    // A loading row's tag differs from its id, whereas a message row uses the id text for both, so
    // a scroll target changes when the placeholder turns into a message.
    case Model::TagRole: return ChatTimelineScrollTarget::loadingTag(row.id);
    case Model::IsLoadingRowRole: return true;
    case Model::RoleRole: return roleValue(ChatMessage::ChatRole::assistant);
    case Model::TimestampRole: return optionalDate(row.timestamp);
    case Model::RunPhaseRole:
    case Model::RunAttemptRole:
    case Model::RunMaxAttemptsRole:
    case Model::CancellationRequestedRole: return runValue(row.runState, role);
    default: return {};
    }
}

QVariant messageData(const ChatMessageRowModel &row, int role)
{
    switch (role) {
    case Model::IdRole:
    case Model::TagRole: return ChatMessage::uuidText(row.id);
    case Model::IsLoadingRowRole: return false;
    case Model::RoleRole: return roleValue(row.role);
    case Model::ContentRole: return row.content;
    case Model::VisibleContentRole: return row.visibleContent;
    case Model::AgentIdRole: return optionalText(row.agentId);
    case Model::AgentEmojiRole: return optionalText(row.agentEmoji);
    case Model::AttachmentsRole: return urlList(row.attachments);
    case Model::TaskStatusRole: return statusValue(row.taskStatus);
    case Model::ScrollTargetIdRole:
        return row.scrollTargetId ? QVariant(ChatMessage::uuidText(*row.scrollTargetId)) : QVariant();
    case Model::TimestampRole: return optionalDate(row.timestamp);
    case Model::CompletedAtRole: return optionalDate(row.completedAt);
    case Model::RunPhaseRole:
    case Model::RunAttemptRole:
    case Model::RunMaxAttemptsRole:
    case Model::CancellationRequestedRole: return runValue(row.runState, role);
    case Model::IsStreamingDraftRole: return row.isStreamingDraft;
    case Model::AllowsRichMarkdownRole: return row.allowsRichMarkdown;
    case Model::IsJumpHighlightedRole: return row.isJumpHighlighted;
    case Model::WorkspaceRootPathRole: return optionalText(row.workspaceRootPath);
    default: return {};
    }
}

// The roles whose values differ between two builds of a message row.
QList<int> changedMessageRoles(const ChatMessageRowModel &a, const ChatMessageRowModel &b)
{
    // A field added to ChatMessageRowModel needs a line here too, or refreshRow will not announce
    // its change. The id is not compared because a row keeps its id, and the kind is compared by
    // refreshRow itself.
    QList<int> roles;
    const auto mark = [&roles](bool differs, int role) {
        if (differs)
            roles.append(role);
    };
    mark(a.role != b.role, Model::RoleRole);
    mark(a.content != b.content, Model::ContentRole);
    mark(a.visibleContent != b.visibleContent, Model::VisibleContentRole);
    mark(a.agentId != b.agentId, Model::AgentIdRole);
    mark(a.agentEmoji != b.agentEmoji, Model::AgentEmojiRole);
    mark(a.attachments != b.attachments, Model::AttachmentsRole);
    mark(a.taskStatus != b.taskStatus, Model::TaskStatusRole);
    mark(a.scrollTargetId != b.scrollTargetId, Model::ScrollTargetIdRole);
    mark(a.timestamp != b.timestamp, Model::TimestampRole);
    mark(a.completedAt != b.completedAt, Model::CompletedAtRole);
    mark(a.activityEvents != b.activityEvents, Model::ActivityEventsRole);
    if (a.runState != b.runState)
        roles.append(runRoles());
    mark(a.isStreamingDraft != b.isStreamingDraft, Model::IsStreamingDraftRole);
    mark(a.allowsRichMarkdown != b.allowsRichMarkdown, Model::AllowsRichMarkdownRole);
    mark(a.isJumpHighlighted != b.isJumpHighlighted, Model::IsJumpHighlightedRole);
    mark(a.workspaceRootPath != b.workspaceRootPath, Model::WorkspaceRootPathRole);
    return roles;
}

QList<int> changedLoadingRoles(const ChatLoadingRowModel &a, const ChatLoadingRowModel &b)
{
    QList<int> roles;
    if (a.timestamp != b.timestamp)
        roles.append(Model::TimestampRole);
    // This role also tells refreshRow to rebuild the stored event list.
    if (a.activityEvents != b.activityEvents)
        roles.append(Model::ActivityEventsRole);
    if (a.runState != b.runState)
        roles.append(runRoles());
    return roles;
}

template <typename T>
std::optional<T> valueIn(const QHash<QUuid, T> &map, const QUuid &id)
{
    const auto it = map.constFind(id);
    return it != map.cend() ? std::optional(*it) : std::nullopt;
}

// The reference points into the row, so it is valid just as long as the row is neither moved nor
// derived again.
const QList<ChatActivityEvent> &eventsOf(const ChatTimelineListModel::Row &row)
{
    return row.isLoading ? row.loading.activityEvents : row.message.activityEvents;
}

} // namespace

// The order decides: a loading row is tested first because its message part may be left from an
// earlier build, and a scroll target outranks the role, so such a message is a background notice
// whoever sent it.
ChatTimelineRowKind::Kind ChatTimelineListModel::Row::kind() const
{
    if (isLoading)
        return ChatTimelineRowKind::Loading;
    if (message.scrollTargetId)
        return ChatTimelineRowKind::BackgroundNotice;
    return message.role == ChatMessage::ChatRole::user ? ChatTimelineRowKind::UserMessage
                                                       : ChatTimelineRowKind::AssistantMessage;
}

ChatTimelineListModel::ChatTimelineListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ChatTimelineListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Kind, events and file references come from the row itself, the other roles from whichever of its
// two display models is current. An index out of range gives an invalid value.
QVariant ChatTimelineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return int(row.kind());
    case ActivityEventsRole: return row.activityEventsValue;
    case FileReferencesRole:
        if (!row.showsFileReferences)
            return QStringList();
        // Looked up once per row and text, when a view first shows the row.
        if (!row.fileReferences) {
            // Made on first need and then shared by the lookups of other rows until
            // forgetResolvedFiles drops it. The row's own result outlives the resolver.
            if (!m_resolver)
                m_resolver.emplace(m_workspaceRootPath);
            row.fileReferences = MessageFileReferences::extract(row.message.content, *m_resolver);
        }
        return *row.fileReferences;
    default: return row.isLoading ? loadingData(row.loading, role) : messageData(row.message, role);
    }
}

// refreshRow also uses these keys as the full list of roles when a row changes form, so a role
// missing here would not be announced then.
QHash<int, QByteArray> ChatTimelineListModel::roleNames() const
{
    return {
        {IdRole, "messageId"},
        {TagRole, "tag"},
        {KindRole, "kind"},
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

void ChatTimelineListModel::reset(const QList<ChatMessage> &messages,
                                  const QHash<QUuid, ChatActiveStreamState> &streams,
                                  const QHash<QUuid, ChatRunPresentationState> &runs)
{
    const QList<ChatMessage> shownMessages = shown(messages);
    QList<Row> rows;
    rows.reserve(shownMessages.size());
    // Built before the reset begins, while the old rows are still in place; these rows hold
    // sources and candidate flags but no display values yet.
    for (const ChatMessage &message : shownMessages)
        rows.append(makeRow(message, streams, runs));

    beginResetModel();
    forgetResolvedFiles();
    m_rows = std::move(rows);
    m_runIds = QSet<QUuid>(runs.keyBegin(), runs.keyEnd());
    reindex();
    m_richIds.clear();
    // Must come before the loop below, because derive reads m_richIds to decide each row's rich
    // rendering.
    recomputeRichIds();
    for (Row &row : m_rows) {
        derive(row);
        row.activityEventsValue = eventList(eventsOf(row));
    }
    endResetModel();
}

// Brings the rows to the given state with as few model signals as it can: it removes what is gone,
// inserts what is new, then refreshes what changed. It falls back to reset when no shown message
// is already a row or when the kept rows changed order.
void ChatTimelineListModel::sync(const QList<ChatMessage> &messages,
                                 const QHash<QUuid, ChatActiveStreamState> &streams,
                                 const QHash<QUuid, ChatRunPresentationState> &runs)
{
    const QList<ChatMessage> shownMessages = shown(messages);
    QSet<QUuid> keep;
    keep.reserve(shownMessages.size());
    bool overlaps = false;
    for (const ChatMessage &message : shownMessages) {
        keep.insert(message.id);
        overlaps = overlaps || m_positions.contains(message.id);
    }
    if (!overlaps && m_rows.isEmpty() && shownMessages.isEmpty())
        return;
    // Another chat: build it in one go rather than remove and insert.
    if (!overlaps) {
        reset(messages, streams, runs);
        return;
    }
    // Removal goes first because insertNew expects every remaining row to occur in the new list.
    // Once both are done, row i and shownMessages[i] are the same message, which the loop below
    // relies on.
    removeMissing(keep);
    if (!insertNew(shownMessages, streams, runs)) {
        reset(messages, streams, runs);
        return;
    }

    QList<qsizetype> changed;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        const ChatMessage &message = shownMessages[i];
        auto stream = valueIn(streams, message.id);
        auto run = valueIn(runs, message.id);
        const bool sourceChanged = !(row.source == message);
        if (!sourceChanged && row.stream == stream && row.run == run)
            continue;
        // The candidate flag depends on the message alone, so a change of stream or run does not
        // test the text again.
        if (sourceChanged) {
            row.source = message;
            row.richCandidate = MarkdownRenderPolicy::isRichCandidate(message);
        }
        row.stream = std::move(stream);
        row.run = std::move(run);
        changed.append(i);
    }
    m_runIds = QSet<QUuid>(runs.keyBegin(), runs.keyEnd());
    // New rows were derived against the old allowance, so a fresh candidate turns up here and is
    // refreshed. Ids of removed rows can turn up too and are skipped by the position test.
    for (const QUuid &id : recomputeRichIds()) {
        if (const qsizetype position = rowOf(id); position >= 0 && !changed.contains(position))
            changed.append(position);
    }
    // Refreshing waits until all sources and m_richIds are current, so a row with several changes
    // is derived and announced once.
    for (qsizetype position : std::as_const(changed))
        refreshRow(position);
}

// The limit, the root path and the highlight are set before sync, since sync cuts the list by the
// limit and the rows it derives read the other two.
void ChatTimelineListModel::update(const ChatTimelineSnapshotCache::Inputs &inputs)
{
    m_tailLimit = inputs.tailLimit;
    setWorkspaceRootPath(inputs.workspaceRootPath);
    m_highlightedId = inputs.highlightedMessageId;
    m_highlightFlashOn = inputs.highlightedMessageFlashOn;
    sync(inputs.messages, inputs.activeStreamStatesByMessageId, inputs.runStatesByMessageId);
}

// Touches one row without walking the list, which suits frequent stream changes. An empty stream
// clears the row's; an unknown id or an equal state does nothing. The rich allowance stays as it
// is because it does not depend on the stream.
void ChatTimelineListModel::applyStreamState(const QUuid &messageId, const std::optional<ChatActiveStreamState> &stream)
{
    const qsizetype position = rowOf(messageId);
    if (position < 0 || m_rows[position].stream == stream)
        return;
    m_rows[position].stream = stream;
    refreshRow(position);
}

void ChatTimelineListModel::applyRunStates(const QHash<QUuid, ChatRunPresentationState> &runs)
{
    // The ids of the previous runs are included so that ended runs are cleared. With runs on A and
    // B before and on B and C now, all three are visited: A loses its run, B is refreshed only if
    // its run differs, and C gains one.
    QSet<QUuid> touched = m_runIds;
    for (auto it = runs.cbegin(); it != runs.cend(); ++it)
        touched.insert(it.key());
    m_runIds = QSet<QUuid>(runs.keyBegin(), runs.keyEnd());
    for (const QUuid &id : std::as_const(touched)) {
        const qsizetype position = rowOf(id);
        if (position < 0)
            continue;
        auto run = valueIn(runs, id);
        if (m_rows[position].run == run)
            continue;
        m_rows[position].run = std::move(run);
        refreshRow(position);
    }
}

// Ignores a message that has no row; it never adds one. The stream and the run of the row are
// kept.
void ChatTimelineListModel::replaceMessage(const ChatMessage &message)
{
    const qsizetype position = rowOf(message.id);
    if (position < 0 || m_rows[position].source == message)
        return;
    Row &row = m_rows[position];
    const bool wasCandidate = row.richCandidate;
    row.source = message;
    row.richCandidate = MarkdownRenderPolicy::isRichCandidate(message);
    // The allowance can shift to other rows only if this one was a candidate or has become one.
    // The message's own id is added afterwards, since its text changed even when its allowance did
    // not.
    QSet<QUuid> touched = wasCandidate || row.richCandidate ? recomputeRichIds() : QSet<QUuid>();
    touched.insert(message.id);
    refreshRows(touched);
}

void ChatTimelineListModel::appendMessage(const ChatMessage &message,
                                          const std::optional<ChatActiveStreamState> &stream,
                                          const std::optional<ChatRunPresentationState> &run)
{
    // Keeps ids unique in the list. The given stream and run are not used in this case.
    if (rowOf(message.id) >= 0) {
        replaceMessage(message);
        return;
    }
    Row row = makeRow(message, {}, {});
    row.stream = stream;
    row.run = run;
    if (run)
        m_runIds.insert(message.id);
    // Derived before the allowance is worked out, so a rich candidate first appears without it and
    // gets it from the refresh at the end.
    derive(row);
    row.activityEventsValue = eventList(eventsOf(row));

    forgetResolvedFiles();
    const int position = int(m_rows.size());
    beginInsertRows({}, position, position);
    m_rows.append(std::move(row));
    // An addition at the end moves no other row, so one entry is enough and no reindex is needed.
    m_positions.insert(message.id, position);
    endInsertRows();

    const bool droppedCandidate = dropRowsOverTail();
    // A new candidate can push the oldest one out of the allowance, and a dropped candidate's id
    // may still be in m_richIds. In other cases the set cannot have changed.
    if (m_rows.constLast().richCandidate || droppedCandidate)
        refreshRows(recomputeRichIds());
}

void ChatTimelineListModel::setWorkspaceRootPath(const std::optional<QString> &path)
{
    if (m_workspaceRootPath == path)
        return;
    m_workspaceRootPath = path;
    forgetResolvedFiles();
    // The root path goes into every row's display values, and references found under the old root
    // no longer apply. Clearing them makes data look them up again when a view asks.
    for (Row &row : m_rows) {
        derive(row);
        row.fileReferences.reset();
    }
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)), {WorkspaceRootPathRole, FileReferencesRole});
}

void ChatTimelineListModel::setHighlight(const std::optional<QUuid> &messageId, bool flashOn)
{
    // Compares what is visibly highlighted, not the stored id: while the flash is off that is
    // nothing. Going from A lit to B lit refreshes both rows, from A lit to A unlit just A, and a
    // new id with the flash off is stored without a refresh.
    const std::optional<QUuid> before = m_highlightFlashOn ? m_highlightedId : std::nullopt;
    m_highlightedId = messageId;
    m_highlightFlashOn = flashOn;
    const std::optional<QUuid> after = flashOn ? messageId : std::nullopt;
    if (before == after)
        return;
    QSet<QUuid> touched;
    for (const auto &id : {before, after}) {
        if (id)
            touched.insert(*id);
    }
    refreshRows(touched);
}

// Fills in what the row is built from and nothing else. The caller still has to run derive and set
// activityEventsValue before a view may read the row.
ChatTimelineListModel::Row ChatTimelineListModel::makeRow(const ChatMessage &message,
                                                          const QHash<QUuid, ChatActiveStreamState> &streams,
                                                          const QHash<QUuid, ChatRunPresentationState> &runs) const
{
    Row row;
    row.source = message;
    row.stream = valueIn(streams, message.id);
    row.run = valueIn(runs, message.id);
    row.richCandidate = MarkdownRenderPolicy::isRichCandidate(message);
    return row;
}

// Rebuilds a row's display values from what it keeps; the event list for QML
// is left to the caller, which knows whether the events changed.
void ChatTimelineListModel::derive(Row &row) const
{
    // The stream is passed as a pointer into the row, so the context is good for this call and
    // must not be kept.
    const ChatTimelineSnapshot::RowContext context{
        row.stream ? &*row.stream : nullptr,
        row.run,
        m_richIds.contains(row.id()),
        m_highlightFlashOn && m_highlightedId == row.id(),
        m_workspaceRootPath,
    };
    auto built = ChatTimelineSnapshot::row(row.source, context);
    row.isLoading = std::holds_alternative<ChatLoadingRowModel>(built);
    // Just the model that applies is replaced; the other keeps its last build, so isLoading has to
    // be asked before either is read.
    if (row.isLoading)
        row.loading = std::get<ChatLoadingRowModel>(std::move(built));
    else
        row.message = std::get<ChatMessageRowModel>(std::move(built));
    row.showsFileReferences = ChatTimelineSnapshot::showsFileReferences(row.source, context);
}

// The source fields must already be updated. Copies of the old display values are taken first,
// because derive overwrites them and the comparison needs both.
void ChatTimelineListModel::refreshRow(qsizetype position)
{
    forgetResolvedFiles();
    Row &row = m_rows[position];
    const bool wasLoading = row.isLoading;
    const bool showedFileReferences = row.showsFileReferences;
    const ChatTimelineRowKind::Kind oldKind = row.kind();
    const ChatMessageRowModel oldMessage = row.message;
    const ChatLoadingRowModel oldLoading = row.loading;
    derive(row);

    QList<int> roles;
    // A row that switches between placeholder and message answers from a different model
    // afterwards, so a field-by-field comparison would mean nothing and all roles are announced.
    if (wasLoading != row.isLoading) {
        roles = roleNames().keys();
    } else {
        roles = row.isLoading ? changedLoadingRoles(oldLoading, row.loading)
                              : changedMessageRoles(oldMessage, row.message);
        if (oldKind != row.kind())
            roles.prepend(KindRole);
    }
    // The list is rebuilt only when events changed, so a refresh for growing text does not convert
    // them again.
    if (roles.contains(ActivityEventsRole) || wasLoading != row.isLoading)
        row.activityEventsValue = eventList(eventsOf(row));
    const bool textChanged = oldMessage.content != row.message.content;
    // A stored lookup belongs to one text, so it goes when the text or the right to show
    // references changes. The role is announced only if the references were or are shown; a row
    // that hides them returns an empty list both times.
    if (showedFileReferences != row.showsFileReferences || textChanged) {
        row.fileReferences.reset();
        if ((showedFileReferences || row.showsFileReferences) && !roles.contains(FileReferencesRole))
            roles.append(FileReferencesRole);
    }
    if (!roles.isEmpty())
        Q_EMIT dataChanged(index(int(position)), index(int(position)), roles);
}

// Rows no longer shown are skipped.
void ChatTimelineListModel::refreshRows(const QSet<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        if (const qsizetype position = rowOf(id); position >= 0)
            refreshRow(position);
    }
}

// The newest part of the list under the tail limit: a limit of 3 on 5 messages keeps the last 3,
// and 0 keeps none. Without a limit, or with a negative one or one not below the count, the list
// is returned whole.
QList<ChatMessage> ChatTimelineListModel::shown(const QList<ChatMessage> &messages) const
{
    if (m_tailLimit && *m_tailLimit >= 0 && *m_tailLimit < messages.size())
        return messages.last(*m_tailLimit);
    return messages;
}

// Drops the resolver so that the next lookup builds one from the current root path. References
// already stored in rows are not touched.
void ChatTimelineListModel::forgetResolvedFiles()
{
    m_resolver.reset();
}

// Has to follow any insertion or removal that moves rows, since rowOf would otherwise point at the
// wrong ones.
void ChatTimelineListModel::reindex()
{
    m_positions.clear();
    m_positions.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_positions.insert(m_rows[i].id(), i);
}

// The six-newest rule over the kept candidate flags: no text is tested again.
// Returns the ids whose allowance changed.
QSet<QUuid> ChatTimelineListModel::recomputeRichIds()
{
    QSet<QUuid> next;
    // Walks from the newest row back and stops once the limit is filled, so older candidates go
    // without.
    for (auto it = m_rows.crbegin(); it != m_rows.crend() && next.size() < MarkdownRenderPolicy::maxRichMessages; ++it) {
        if (it->richCandidate)
            next.insert(it->id());
    }
    // What is in one set but not in both. With a limit of six, ids 1 to 6 allowed and candidate 7
    // appended, the new set is 2 to 7, the union 1 to 7 and the overlap 2 to 6, which leaves 1 and
    // 7 for the caller to refresh. The copy of next is needed because intersect changes the set it
    // is called on.
    QSet<QUuid> flipped = next;
    flipped.unite(m_richIds);
    flipped.subtract(QSet<QUuid>(next).intersect(m_richIds));
    m_richIds = std::move(next);
    return flipped;
}

void ChatTimelineListModel::removeMissing(const QSet<QUuid> &keep)
{
    bool removed = false;
    // Works from the end so that earlier positions stay valid, and takes neighbours in one
    // removal. For rows A B C D E with A and D kept, it removes 4 to 4 and then 1 to 2.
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
        removed = true;
        end = start;
    }
    if (removed)
        reindex();
}

// Inserts the rows that are new, each run of them with one insertion, when
// the rows already shown keep their order.
bool ChatTimelineListModel::insertNew(const QList<ChatMessage> &shownMessages,
                                      const QHash<QUuid, ChatActiveStreamState> &streams,
                                      const QHash<QUuid, ChatRunPresentationState> &runs)
{
    // A first pass that changes nothing: it counts the rows met in their present order and gives
    // up on a known id out of place. A count short of the row total means some row is not in the
    // new list.
    qsizetype matched = 0;
    for (const ChatMessage &message : shownMessages) {
        if (matched < m_rows.size() && m_rows[matched].id() == message.id)
            ++matched;
        else if (m_positions.contains(message.id))
            return false;
    }
    if (matched != m_rows.size())
        return false;

    bool inserted = false;
    for (qsizetype i = 0; i < shownMessages.size();) {
        if (i < m_rows.size() && m_rows[i].id() == shownMessages[i].id) {
            ++i;
            continue;
        }
        // The run ends at the first id that already has a row. m_positions still holds just the
        // old ids here, which this test needs, so reindexing waits until the end. With rows A C
        // and the list A B C D, B goes in at 1, then C matches at 2 and D goes in at 3.
        qsizetype end = i;
        while (end < shownMessages.size() && !m_positions.contains(shownMessages[end].id))
            ++end;
        forgetResolvedFiles();
        beginInsertRows({}, int(i), int(end - 1));
        // Blank rows make the room in one step and are filled before endInsertRows, after which
        // views may read them.
        m_rows.insert(i, end - i, Row{});
        for (qsizetype k = i; k < end; ++k) {
            Row &row = m_rows[k];
            row = makeRow(shownMessages[k], streams, runs);
            derive(row);
            row.activityEventsValue = eventList(eventsOf(row));
        }
        endInsertRows();
        inserted = true;
        i = end;
    }
    if (inserted)
        reindex();
    return true;
}

// Trims the oldest rows after an append and tells the caller whether a rich candidate was among
// them. A limit of 50 with 53 rows removes rows 0 to 2.
bool ChatTimelineListModel::dropRowsOverTail()
{
    if (!m_tailLimit || *m_tailLimit < 0 || m_rows.size() <= *m_tailLimit)
        return false;
    const qsizetype excess = m_rows.size() - *m_tailLimit;
    bool droppedCandidate = false;
    // Read before the removal, while the flags are still there.
    for (qsizetype i = 0; i < excess; ++i)
        droppedCandidate = droppedCandidate || m_rows[i].richCandidate;
    beginRemoveRows({}, 0, int(excess - 1));
    m_rows.remove(0, excess);
    endRemoveRows();
    // Removing from the front shifts every remaining row.
    reindex();
    return droppedCandidate;
}
