#pragma once

#include "Features/Chat/ViewModels/ChatPageOperations.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ChatComposerState;
class ChatNavigation;
class ChatRewindPort;
class ChatTimelineSource;
class ChatViewModel;
Q_MOC_INCLUDE("Features/Chat/State/ChatComposerState.h")
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatNavigation.h")
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatRewindPort.h")
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatTimelineSource.h")
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatViewModel.h")

// The chat page's model: the chat controller, the timeline of the selected
// agent's open chat, its rewind, the composer's state and the page's
// requests. Its host keeps the chat selection; the navigation reports each
// change of it. The view reads the timeline and the rewind directly.
class ChatPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")
    Q_PROPERTY(ChatViewModel *chat READ chat CONSTANT)
    Q_PROPERTY(ChatTimelineSource *timeline READ timeline CONSTANT)
    Q_PROPERTY(ChatRewindPort *rewind READ rewind CONSTANT)
    Q_PROPERTY(ChatComposerState *composerState READ composerState CONSTANT)
    // Where the user is among agents and chats, for the composer.
    Q_PROPERTY(ChatNavigation *navigation READ navigation CONSTANT)
    Q_PROPERTY(QStringList supportedComposerEfforts READ supportedComposerEfforts
                   NOTIFY supportedComposerEffortsChanged)
    // Meanwhile the timeline is empty because that chat is not read yet,
    // not because it is empty.
    Q_PROPERTY(bool restoringChatWithMessages READ restoringChatWithMessages
                   NOTIFY restoringChatWithMessagesChanged)

public:
    ChatPageViewModel(ChatViewModel *chat, ChatTimelineSource *timeline, ChatRewindPort *rewind,
                      ChatNavigation *navigation, ChatPageOperations operations, QObject *parent = nullptr);

    ChatViewModel *chat() const { return m_chat; }
    ChatTimelineSource *timeline() const { return m_timeline; }
    ChatRewindPort *rewind() const { return m_rewind; }
    ChatComposerState *composerState() const;
    ChatNavigation *navigation() const { return m_navigation; }

    QStringList supportedComposerEfforts() const;
    bool restoringChatWithMessages() const;

    Q_INVOKABLE void previewFileInInspector(const QString &path);
    Q_INVOKABLE bool consumeSuppressNextSessionSwitchBottomScroll();
    Q_INVOKABLE void requestCollaboration(ChatSubmissionRoutes::ChatSubmissionRoute route, const QString &text);

Q_SIGNALS:
    void supportedComposerEffortsChanged();
    void restoringChatWithMessagesChanged();
    // The selected agent or one of the open chats changed.
    void selectionChanged();

private:
    ChatViewModel *m_chat;
    ChatTimelineSource *m_timeline;
    ChatRewindPort *m_rewind;
    ChatNavigation *m_navigation;
    ChatPageOperations m_operations;
};
