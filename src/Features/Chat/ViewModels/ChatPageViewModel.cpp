/*
 * Forwards the page's calls to the objects and callbacks its host supplied at construction. The
 * pointers are stored and not deleted here, so they must stay alive as long as this object is
 * used, and the chat must not be null because composerState reads through it.
 */
#include "Features/Chat/ViewModels/ChatPageViewModel.h"

#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/ViewModels/ChatNavigation.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

ChatPageViewModel::ChatPageViewModel(ChatViewModel *chat, ChatTimelineSource *timeline, ChatRewindPort *rewind,
                                     ChatNavigation *navigation, ChatPageOperations operations, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_timeline(timeline)
    , m_rewind(rewind)
    , m_navigation(navigation)
    , m_operations(std::move(operations))
{
}

ChatComposerState *ChatPageViewModel::composerState() const
{
    return m_chat->composerState();
}

QStringList ChatPageViewModel::supportedComposerEfforts() const
{
    return m_operations.supportedComposerEfforts();
}

// An unset callback reads as false. The efforts, the file preview and the scroll suppression call
// theirs directly, so the host has to set those three.
bool ChatPageViewModel::restoringChatWithMessages() const
{
    return m_operations.restoringChatWithMessages && m_operations.restoringChatWithMessages();
}

void ChatPageViewModel::previewFileInInspector(const QString &path)
{
    m_operations.previewFileInInspector(path);
}

bool ChatPageViewModel::consumeSuppressNextSessionSwitchBottomScroll()
{
    return m_operations.consumeSuppressNextSessionSwitchBottomScroll();
}

void ChatPageViewModel::requestCollaboration(ChatSubmissionRoute route, const QString &text)
{
    // Optional as well: without a handler the request does nothing.
    if (m_operations.requestCollaboration)
        m_operations.requestCollaboration(route, text);
}
