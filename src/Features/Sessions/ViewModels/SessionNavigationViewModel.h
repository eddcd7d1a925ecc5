#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ChatSessionListModel;
class ChatSessionStore;
class SessionNavigationState;

Q_MOC_INCLUDE("Features/Sessions/Services/ChatSessionStore.h")
Q_MOC_INCLUDE("Features/Sessions/State/SessionNavigationState.h")
Q_MOC_INCLUDE("Features/Sessions/ViewModels/ChatSessionListModel.h")

// Pairs the navigation state with the chat session store and tells its
// observers, one event-loop pass later, about every change of either.
class SessionNavigationViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(SessionNavigationState *state READ state CONSTANT)
    Q_PROPERTY(ChatSessionStore *chatSessionStore READ chatSessionStore CONSTANT)
    // Every chat of the store, for lists; put a ChatSessionListProxyModel over it.
    Q_PROPERTY(ChatSessionListModel *sessionList READ sessionList CONSTANT)

public:
    // Takes ownership of what it is given; makes what it is not given.
    explicit SessionNavigationViewModel(SessionNavigationState *state = nullptr, ChatSessionStore *chatSessionStore = nullptr,
                                        QObject *parent = nullptr);

    SessionNavigationState *state() const { return m_state; }
    ChatSessionStore *chatSessionStore() const { return m_chatSessionStore; }
    ChatSessionListModel *sessionList() const { return m_sessionList; }

Q_SIGNALS:
    void changed();

private:
    SessionNavigationState *m_state;
    ChatSessionStore *m_chatSessionStore;
    ChatSessionListModel *m_sessionList;
};
