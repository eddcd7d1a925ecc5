/*
 * Picks the completed assistant answers that contain math or block HTML, and collects the ids of
 * the newest ones up to a fixed limit.
 */
#include "Features/Chat/AnswerRendering/MarkdownRenderPolicy.h"

#include "Features/Markdown/MarkdownSyntax.h"

namespace MarkdownRenderPolicy {

bool isRichCandidate(const ChatMessage &message)
{
    return message.role == ChatMessage::ChatRole::assistant && message.taskStatus == ChatMessage::TaskStatus::completed
        && (MarkdownSyntax::containsMathSyntax(message.content) || MarkdownSyntax::containsHtmlBlockTag(message.content));
}

QSet<QUuid> recentRichMessageIds(const QList<ChatMessage> &messages)
{
    QSet<QUuid> ids;
    // Walked from the back: the list must run oldest first for the limit to keep the newest
    // answers.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (ids.size() >= maxRichMessages)
            break;
        if (isRichCandidate(*it))
            ids.insert(it->id);
    }
    return ids;
}

} // namespace MarkdownRenderPolicy
