#include "Features/Chat/ViewModels/ChatPageViewModel.h"

#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/ViewModels/ChatNavigation.h"
#include "Features/Chat/ViewModels/ChatRewindPort.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/ViewModels/ChatTimelineSource.h"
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
    connect(timeline, &ChatTimelineSource::currentActiveSessionIdChanged, this,
            &ChatPageViewModel::currentActiveSessionIdChanged);
    connect(timeline, &ChatTimelineSource::currentMessageCountChanged, this,
            &ChatPageViewModel::currentMessageCountChanged);
    connect(timeline, &ChatTimelineSource::hiddenEarlierCountChanged, this, &ChatPageViewModel::hiddenEarlierCountChanged);
    connect(rewind, &ChatRewindPort::errorChanged, this, &ChatPageViewModel::rewindErrorChanged);
    connect(rewind, &ChatRewindPort::composerPrefillChanged, this, &ChatPageViewModel::composerPrefillChanged);
}

ChatTimelineListModel *ChatPageViewModel::timeline() const
{
    return m_timeline->timeline();
}

ChatComposerState *ChatPageViewModel::composerState() const
{
    return m_chat->composerState();
}

QString ChatPageViewModel::currentActiveSessionId() const
{
    return m_timeline->currentActiveSessionId();
}

int ChatPageViewModel::currentMessageCount() const
{
    return m_timeline->currentMessageCount();
}

int ChatPageViewModel::hiddenEarlierCount() const
{
    return m_timeline->hiddenEarlierCount();
}

QStringList ChatPageViewModel::supportedComposerEfforts() const
{
    return m_operations.supportedComposerEfforts();
}

QString ChatPageViewModel::rewindError() const
{
    return m_rewind->error();
}

void ChatPageViewModel::setRewindError(const QString &error)
{
    m_rewind->setError(error);
}

QString ChatPageViewModel::composerPrefill() const
{
    return m_rewind->composerPrefill();
}

void ChatPageViewModel::setComposerPrefill(const QString &text)
{
    m_rewind->setComposerPrefill(text);
}

void ChatPageViewModel::loadEarlierMessages()
{
    m_timeline->loadEarlierMessages();
}

void ChatPageViewModel::rewindToMessage(const QString &messageId, const QString &replacementText)
{
    m_rewind->rewindToMessage(messageId, replacementText);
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
