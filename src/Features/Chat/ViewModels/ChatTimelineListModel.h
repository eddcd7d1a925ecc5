#pragma once

#include "Features/Chat/Models/ChatTimelineSnapshotCache.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The timeline rows for a QML ListView. Rows keep their identity (the message
// id) across updates, so a streamed delta changes one row and an appended
// message inserts one; the list is reset only when rows were reordered.
class ChatTimelineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fed by the chat screen's state")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TagRole,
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

    struct Row
    {
        bool isLoading = false;
        ChatMessageRowModel message;
        ChatLoadingRowModel loading;

        QUuid id() const { return isLoading ? loading.id : message.id; }
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit ChatTimelineListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rebuilds through the cache and applies only what changed.
    void update(const ChatTimelineSnapshotCache::Inputs &inputs);
    void apply(const ChatTimelineSnapshot &snapshot, const QList<ChatMessage> &shownMessages);

    const QList<Row> &rows() const { return m_rows; }

private:
    static QList<Row> orderedRows(const ChatTimelineSnapshot &snapshot, const QList<ChatMessage> &shownMessages);
    void removeMissing(const QSet<QUuid> &keep);
    bool insertNew(const QList<Row> &next);
    void markChanged(const QList<Row> &next);

    ChatTimelineSnapshotCache m_cache;
    QList<Row> m_rows;
};
