#pragma once

#include "Features/Chat/Models/ChatTimelineRowKind.h"
#include "Features/Chat/Models/ChatTimelineSnapshotCache.h"
#include "Features/Chat/Models/MessageFileReferences.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The timeline rows for a QML ListView. Rows keep their identity (the message
// id) across updates: a streamed delta changes one row and names the roles it
// changed, an appended message inserts one row, a switch to another chat
// resets once. Each row keeps what it was built from, so a change to one
// message, stream or run rebuilds that row only.
class ChatTimelineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fed by the chat screen's state")
    // TaskStatus and RunPhase share key names: QML reads them scoped only.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TagRole,
        KindRole,
        IsLoadingRowRole,
        RoleRole,
        ContentRole,
        VisibleContentRole,
        AgentIdRole,
        AgentEmojiRole,
        AttachmentsRole,
        TaskStatusRole,
        ScrollTargetIdRole,
        TimestampRole,
        CompletedAtRole,
        ActivityEventsRole,
        RunPhaseRole,
        RunAttemptRole,
        RunMaxAttemptsRole,
        CancellationRequestedRole,
        IsStreamingDraftRole,
        AllowsRichMarkdownRole,
        IsJumpHighlightedRole,
        FileReferencesRole,
        WorkspaceRootPathRole,
    };

    // Values of the role, taskStatus and runPhase roles.
    enum class MessageRole { User, Assistant };
    Q_ENUM(MessageRole)
    enum class TaskStatus { Loading, Background, Completed, TimedOut, Cancelled };
    Q_ENUM(TaskStatus)
    enum class RunPhase {
        Preparing,
        Sending,
        Connecting,
        WaitingForResponse,
        Streaming,
        Reconnecting,
        Reconciling,
        RecoveryUnavailable,
        ConnectionLost,
        Completed,
        Failed,
        Cancelled,
    };
    Q_ENUM(RunPhase)

    struct Row
    {
        ChatMessage source;
        std::optional<ChatActiveStreamState> stream;
        std::optional<ChatRunPresentationState> run;
        bool richCandidate = false; // MarkdownRenderPolicy::isRichCandidate of source
        bool isLoading = false;
        ChatMessageRowModel message;
        ChatLoadingRowModel loading;
        bool showsFileReferences = false;
        QVariantList activityEventsValue;
        mutable std::optional<QStringList> fileReferences; // found on first read

        QUuid id() const { return source.id; }
        ChatTimelineRowKind::Kind kind() const;
    };

    explicit ChatTimelineListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows these messages (the tail when limited) in one reset.
    void reset(const QList<ChatMessage> &messages, const QHash<QUuid, ChatActiveStreamState> &streams,
               const QHash<QUuid, ChatRunPresentationState> &runs);
    // Brings the rows to these messages, changing, removing and inserting
    // only what differs; resets only when rows were reordered.
    void sync(const QList<ChatMessage> &messages, const QHash<QUuid, ChatActiveStreamState> &streams,
              const QHash<QUuid, ChatRunPresentationState> &runs);
    // Takes the inputs' context (tail, workspace, highlight) and syncs to them.
    void update(const ChatTimelineSnapshotCache::Inputs &inputs);

    // One-row changes; ids the timeline does not show are ignored.
    void applyStreamState(const QUuid &messageId, const std::optional<ChatActiveStreamState> &stream);
    void applyRunStates(const QHash<QUuid, ChatRunPresentationState> &runs);
    void replaceMessage(const ChatMessage &message);
    void appendMessage(const ChatMessage &message, const std::optional<ChatActiveStreamState> &stream = std::nullopt,
                       const std::optional<ChatRunPresentationState> &run = std::nullopt);

    void setTailLimit(std::optional<qsizetype> limit) { m_tailLimit = limit; }
    std::optional<qsizetype> tailLimit() const { return m_tailLimit; }
    void setWorkspaceRootPath(const std::optional<QString> &path);
    void setHighlight(const std::optional<QUuid> &messageId, bool flashOn);

    const QList<Row> &rows() const { return m_rows; }
    qsizetype rowOf(const QUuid &messageId) const { return m_positions.value(messageId, -1); }

private:
    Row makeRow(const ChatMessage &message, const QHash<QUuid, ChatActiveStreamState> &streams,
                const QHash<QUuid, ChatRunPresentationState> &runs) const;
    void derive(Row &row) const;
    void refreshRow(qsizetype position);
    void refreshRows(const QSet<QUuid> &ids);
    QList<ChatMessage> shown(const QList<ChatMessage> &messages) const;
    void reindex();
    void forgetResolvedFiles();
    QSet<QUuid> recomputeRichIds();
    void removeMissing(const QSet<QUuid> &keep);
    bool insertNew(const QList<ChatMessage> &shownMessages, const QHash<QUuid, ChatActiveStreamState> &streams,
                   const QHash<QUuid, ChatRunPresentationState> &runs);
    bool dropRowsOverTail();

    QList<Row> m_rows;
    QHash<QUuid, qsizetype> m_positions;
    QSet<QUuid> m_richIds;
    QSet<QUuid> m_runIds;
    std::optional<qsizetype> m_tailLimit;
    std::optional<QString> m_workspaceRootPath;
    // Shared by the rows read since the rows last changed: the rows a switch
    // shows look the workspace folder and each name up once, not once a row.
    // Any change forgets it, so a file an agent wrote meanwhile is found.
    mutable std::optional<MessageFileReferences::Resolver> m_resolver;
    std::optional<QUuid> m_highlightedId;
    bool m_highlightFlashOn = false;
};
