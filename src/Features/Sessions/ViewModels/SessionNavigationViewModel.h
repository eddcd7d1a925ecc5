#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ChatSessionStore;
class SessionNavigationState;

// Pairs the navigation state with the chat session store and tells its
// observers, one event-loop pass later, about every change of either.
class SessionNavigationViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(SessionNavigationState *state READ state CONSTANT)
    Q_PROPERTY(ChatSessionStore *chatSessionStore READ chatSessionStore CONSTANT)

public:
    // Takes ownership of what it is given; makes what it is not given.
    explicit SessionNavigationViewModel(SessionNavigationState *state = nullptr, ChatSessionStore *chatSessionStore = nullptr,
                                        QObject *parent = nullptr);

    SessionNavigationState *state() const { return m_state; }
    ChatSessionStore *chatSessionStore() const { return m_chatSessionStore; }

signals:
    void changed();

private:
    SessionNavigationState *m_state;
    ChatSessionStore *m_chatSessionStore;
};
