/*
 * A plain value with what one timeline row needs to draw itself, compared field by field, so an
 * unchanged row can be told from a changed one.
 */
#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatRunState.h"

// One message row of the timeline as the display draws it.
struct ChatMessageRowModel
{
    QUuid id;
    ChatMessage::ChatRole role = ChatMessage::ChatRole::user;
    QString content;
    std::optional<QString> agentId;
    std::optional<QString> agentEmoji;
    QList<QUrl> attachments;
    ChatMessage::TaskStatus taskStatus = ChatMessage::TaskStatus::completed;
    std::optional<QUuid> scrollTargetId;
    std::optional<QDateTime> timestamp;
    std::optional<QDateTime> completedAt;
    QList<ChatActivityEvent> activityEvents;
    std::optional<ChatRunPresentationState> runState;
    QString visibleContent;
    bool isStreamingDraft = false;
    bool allowsRichMarkdown = false;
    bool isJumpHighlighted = false;
    QStringList fileReferences;
    std::optional<QString> workspaceRootPath;

    // A field added above joins the comparison by itself, but its type needs an operator== of its
    // own, or this one is deleted.
    friend bool operator==(const ChatMessageRowModel &, const ChatMessageRowModel &) = default;
};
