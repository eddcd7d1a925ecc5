#pragma once

#include "Features/Chat/Models/ChatLoadingRowModel.h"
#include "Features/Chat/Models/ChatMessageRowModel.h"
#include "Features/Chat/Models/ChatStreamState.h"

#include <QHash>

#include <variant>

// The rows of the chat timeline for one state of the messages and their runs.
struct ChatTimelineSnapshot
{
    // File references found per finished reply, reused by the next build while
    // the reply's text and the workspace stay the same: a streamed delta then
    // costs no file-system look-ups for the rest of the chat.
    struct FileReferenceMemo
    {
        std::optional<QString> workspaceRootPath;
        QHash<QUuid, std::pair<QString, QStringList>> byMessageId;
    };

    QList<ChatMessageRowModel> messageRows;
    QList<ChatLoadingRowModel> loadingRows;

    static ChatTimelineSnapshot build(const QList<ChatMessage> &messages,
                                      const QHash<QUuid, ChatActiveStreamState> &activeStreamStatesByMessageId,
                                      const QHash<QUuid, ChatRunPresentationState> &runStatesByMessageId,
                                      const std::optional<QUuid> &highlightedMessageId, bool highlightedMessageFlashOn,
                                      const std::optional<QString> &workspaceRootPath,
                                      FileReferenceMemo *memo = nullptr);

    // What one message's row depends on besides the message itself.
    struct RowContext
    {
        const ChatActiveStreamState *stream = nullptr;
        std::optional<ChatRunPresentationState> run;
        bool rich = false; // among the newest replies allowed the rich renderer
        bool highlighted = false; // highlighted and the flash is on
        std::optional<QString> workspaceRootPath;
    };

    // The row of one message, its fileReferences left empty: finding them
    // touches the file system, so callers decide when (showsFileReferences).
    static std::variant<ChatMessageRowModel, ChatLoadingRowModel> row(const ChatMessage &message,
                                                                      const RowContext &context);
    static bool showsFileReferences(const ChatMessage &message, const RowContext &context);

    // An empty assistant reply still loading, with nothing streamed yet.
    static bool isWaitingReply(const ChatMessage &message);

    friend bool operator==(const ChatTimelineSnapshot &, const ChatTimelineSnapshot &) = default;
};
