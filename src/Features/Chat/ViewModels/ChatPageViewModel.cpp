#include "Features/Chat/ViewModels/ChatPageViewModel.h"

#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/ViewModels/ChatNavigation.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

ChatPageViewModel::ChatPageViewModel(ChatViewModel *chat, ChatTimelineListModel *timeline, ChatNavigation *navigation,
                                     ChatPageOperations operations, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_timeline(timeline)
    , m_navigation(navigation)
    , m_operations(std::move(operations))
{
}

ChatComposerState *ChatPageViewModel::composerState() const
{
    return m_chat->composerState();
}

QString ChatPageViewModel::currentActiveSessionId() const
{
    return m_operations.activeSessionId();
}

int ChatPageViewModel::currentMessageCount() const
{
    return m_operations.messageCount();
}

int ChatPageViewModel::hiddenEarlierCount() const
{
    return m_operations.hiddenEarlierCount();
}

QStringList ChatPageViewModel::supportedComposerEfforts() const
{
    return m_operations.supportedComposerEfforts();
}

QString ChatPageViewModel::rewindError() const
{
    return m_operations.rewindError();
}

void ChatPageViewModel::setRewindError(const QString &error)
{
    m_operations.setRewindError(error);
}

QString ChatPageViewModel::composerPrefill() const
{
    return m_operations.composerPrefill();
}

void ChatPageViewModel::setComposerPrefill(const QString &text)
{
    m_operations.setComposerPrefill(text);
}

void ChatPageViewModel::loadEarlierMessages()
{
    m_operations.loadEarlierMessages();
}

void ChatPageViewModel::rewindToMessage(const QString &messageId, const QString &replacementText)
{
    m_operations.rewindToMessage(messageId, replacementText);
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
    if (m_operations.requestCollaboration)
        m_operations.requestCollaboration(route, text);
}
