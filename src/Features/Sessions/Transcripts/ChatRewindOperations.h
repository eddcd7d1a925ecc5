#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ChatViewModel;

// What the rewind needs of the window: the chat controller, which chat is
// open and the gateway run it stops first.
struct ChatRewindOperations
{
    ChatViewModel *chat = nullptr;
    std::function<QString()> selectedAgentId;
    std::function<std::optional<QUuid>(const QString &agentId)> selectedSessionId;
    std::function<std::optional<QString>(const QString &agentId)> activeProjectId;
    std::function<QCoro::Task<>(QString sessionKey)> abortRun;
};
