#include "Features/Chat/Models/ChatTimelineSnapshot.h"

#include "Features/Chat/Markdown/MarkdownRenderPolicy.h"
#include "Features/Chat/Models/MessageFileReferences.h"

namespace {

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

ChatTimelineSnapshot ChatTimelineSnapshot::build(const QList<ChatMessage> &messages,
                                                 const QHash<QUuid, ChatActiveStreamState> &activeStreamStatesByMessageId,
                                                 const QHash<QUuid, ChatRunPresentationState> &runStatesByMessageId,
                                                 const std::optional<QUuid> &highlightedMessageId,
                                                 bool highlightedMessageFlashOn,
                                                 const std::optional<QString> &workspaceRootPath,
                                                 FileReferenceMemo *memo)
{
    FileReferenceMemo nextMemo{workspaceRootPath, {}};
    const bool memoUsable = memo && memo->workspaceRootPath == workspaceRootPath;
    std::optional<MessageFileReferences::Resolver> resolver;
    const auto fileReferences = [&](const ChatMessage &message) {
        if (memoUsable) {
            const auto known = memo->byMessageId.constFind(message.id);
            if (known != memo->byMessageId.cend() && known->first == message.content) {
                nextMemo.byMessageId.insert(message.id, *known);
                return known->second;
            }
        }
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
        const bool streaming = streamIt != activeStreamStatesByMessageId.cend();
        const auto runIt = runStatesByMessageId.constFind(message.id);
        const std::optional<ChatRunPresentationState> run =
            runIt != runStatesByMessageId.cend() ? std::optional(*runIt) : std::nullopt;

        if (!streaming && isWaitingReply(message)) {
            snapshot.loadingRows.append({message.id, message.timestamp, message.activityEvents, run});
            continue;
        }

        ChatMessageRowModel row;
        row.id = message.id;
        row.role = message.role;
        row.visibleContent = streaming ? streamIt->visibleDraftText : message.content;
        row.content = row.visibleContent;
        row.agentId = message.agentId;
        row.agentEmoji = message.agentEmoji;
        row.attachments = message.attachments;
        row.taskStatus = message.taskStatus;
        row.scrollTargetId = message.scrollTargetId;
        row.timestamp = message.timestamp;
        row.completedAt = message.completedAt;
        row.activityEvents = streaming ? streamIt->activityEvents : message.activityEvents;
        row.runState = run;
        row.isStreamingDraft = streaming;
        row.allowsRichMarkdown = !streaming && isSettled(run) && rich.contains(message.id);
        row.isJumpHighlighted = highlightedMessageFlashOn && highlightedMessageId == message.id;
        if (message.role == ChatMessage::ChatRole::assistant && !streaming && isSettled(run))
            row.fileReferences = fileReferences(message);
        row.workspaceRootPath = workspaceRootPath;
        snapshot.messageRows.append(std::move(row));
    }
    if (memo)
        *memo = std::move(nextMemo);
    return snapshot;
}
