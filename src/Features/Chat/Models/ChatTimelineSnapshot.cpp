/*
 * Turns messages, their live streams and run states into timeline rows. build gathers what it
 * knows about a message in a RowContext and passes it to row, which picks a loading row or a
 * message row. File references are added afterwards to settled assistant replies, through a memo
 * that the caller keeps between builds.
 */
#include "Features/Chat/Models/ChatTimelineSnapshot.h"

#include "Features/Chat/AnswerRendering/MarkdownRenderPolicy.h"
#include "Features/Chat/Models/MessageFileReferences.h"

namespace {

// A message with no recorded run counts as settled, so it can still get rich text and file
// references.
bool isSettled(const std::optional<ChatRunPresentationState> &run)
{
    return !run || run->phase.isTerminal();
}

} // namespace

bool ChatTimelineSnapshot::isWaitingReply(const ChatMessage &message)
{
    return message.role == ChatMessage::ChatRole::assistant && message.content.isEmpty()
        && message.attachments.isEmpty() && message.taskStatus == ChatMessage::TaskStatus::loading;
}

std::variant<ChatMessageRowModel, ChatLoadingRowModel> ChatTimelineSnapshot::row(const ChatMessage &message,
                                                                                 const RowContext &context)
{
    const ChatActiveStreamState *stream = context.stream;
    // A stream entry, even one with an empty draft, turns a waiting reply into a message row.
    if (!stream && isWaitingReply(message))
        return ChatLoadingRowModel{message.id, message.timestamp, message.activityEvents, context.run};

    ChatMessageRowModel row;
    row.id = message.id;
    row.role = message.role;
    row.visibleContent = stream ? stream->visibleDraftText : message.content;
    row.content = row.visibleContent;
    row.agentId = message.agentId;
    row.agentEmoji = message.agentEmoji;
    row.attachments = message.attachments;
    row.taskStatus = message.taskStatus;
    row.scrollTargetId = message.scrollTargetId;
    row.timestamp = message.timestamp;
    row.completedAt = message.completedAt;
    // The stream's events replace the message's own; the two lists are not merged.
    row.activityEvents = stream ? stream->activityEvents : message.activityEvents.list();
    row.runState = context.run;
    row.isStreamingDraft = stream != nullptr;
    row.allowsRichMarkdown = !stream && isSettled(context.run) && context.rich;
    row.isJumpHighlighted = context.highlighted;
    row.workspaceRootPath = context.workspaceRootPath;
    return row;
}

// References wait until the stream is gone and the run has ended, because the text may still grow
// until then.
bool ChatTimelineSnapshot::showsFileReferences(const ChatMessage &message, const RowContext &context)
{
    return message.role == ChatMessage::ChatRole::assistant && !context.stream && isSettled(context.run)
        && !isWaitingReply(message);
}

ChatTimelineSnapshot ChatTimelineSnapshot::build(const QList<ChatMessage> &messages,
                                                 const QHash<QUuid, ChatActiveStreamState> &activeStreamStatesByMessageId,
                                                 const QHash<QUuid, ChatRunPresentationState> &runStatesByMessageId,
                                                 const std::optional<QUuid> &highlightedMessageId,
                                                 bool highlightedMessageFlashOn,
                                                 const std::optional<QString> &workspaceRootPath,
                                                 FileReferenceMemo *memo)
{
    // The next memo starts empty and takes in just the replies handled in this build, so entries
    // of messages no longer shown drop out. A changed workspace makes the old memo useless, as the
    // same name may then resolve elsewhere.
    FileReferenceMemo nextMemo{workspaceRootPath, {}};
    const bool memoUsable = memo && memo->workspaceRootPath == workspaceRootPath;
    std::optional<MessageFileReferences::Resolver> resolver;
    const auto fileReferences = [&](const ChatMessage &message) {
        if (memoUsable) {
            const auto known = memo->byMessageId.constFind(message.id);
            // The id alone is not enough: a reply whose text changed must be searched again.
            if (known != memo->byMessageId.cend() && known->first == message.content) {
                nextMemo.byMessageId.insert(message.id, *known);
                return known->second;
            }
        }
        // Made at the first miss and shared by later ones, so a build served wholly by the memo
        // never touches the disk here, and a name repeated across replies is looked up once.
        if (!resolver)
            resolver.emplace(workspaceRootPath);
        const QStringList found = MessageFileReferences::extract(message.content, *resolver);
        nextMemo.byMessageId.insert(message.id, {message.content, found});
        return found;
    };

    const QSet<QUuid> rich = MarkdownRenderPolicy::recentRichMessageIds(messages);
    ChatTimelineSnapshot snapshot;
    snapshot.messageRows.reserve(messages.size());

    for (const ChatMessage &message : messages) {
        const auto streamIt = activeStreamStatesByMessageId.constFind(message.id);
        const auto runIt = runStatesByMessageId.constFind(message.id);
        // The stream pointer refers into the caller's hash, which must stay unchanged while the
        // row is built. An unset highlight id equals no message id, so nothing is highlighted
        // then.
        const RowContext context{
            streamIt != activeStreamStatesByMessageId.cend() ? &*streamIt : nullptr,
            runIt != runStatesByMessageId.cend() ? std::optional(*runIt) : std::nullopt,
            rich.contains(message.id),
            highlightedMessageFlashOn && highlightedMessageId == message.id,
            workspaceRootPath,
        };
        auto built = row(message, context);
        if (auto *loading = std::get_if<ChatLoadingRowModel>(&built)) {
            snapshot.loadingRows.append(std::move(*loading));
            continue;
        }
        auto &messageRow = std::get<ChatMessageRowModel>(built);
        if (showsFileReferences(message, context))
            messageRow.fileReferences = fileReferences(message);
        snapshot.messageRows.append(std::move(messageRow));
    }
    // The old memo is replaced after the loop because the lambda reads it for every reply until
    // then.
    if (memo)
        *memo = std::move(nextMemo);
    return snapshot;
}
