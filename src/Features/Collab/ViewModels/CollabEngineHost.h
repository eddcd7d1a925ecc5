#pragma once

#include "Features/Chat/Composer/ChatSubmissionRoute.h"
#include "Features/Collab/ViewModels/CollabOperations.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class ChatViewModel;
class CollabViewModel;

// The collaboration engine of the window: made on the first commander
// message that needs it and kept from then on, with the composer's commander
// messages handed to it by the route that chose them.
class CollabEngineHost : public QObject
{
    Q_OBJECT

public:
    // `operations.appendCommanderMessage` is filled here, from the chat.
    CollabEngineHost(ChatViewModel *chat, CollabOperations operations, std::function<void()> showPanel,
                     QObject *parent = nullptr);

    CollabViewModel *engine() const { return m_engine; }
    CollabViewModel *getOrCreate();
    void handleRequest(ChatSubmissionRoute route, const QString &text);

private:
    QCoro::Task<> checkCommanderIntent(QString text);
    QCoro::Task<> followUp(QString text);

    ChatViewModel *m_chat;
    CollabOperations m_operations;
    std::function<void()> m_showPanel;
    CollabViewModel *m_engine = nullptr;
};
