#pragma once

#include <QString>

#include <functional>
#include <optional>

class ChatSessionStore;
class SessionNavigationState;

// What the project folders need of the window: the chat lists and store,
// the chats a project's change touches and the window's notices.
struct ProjectFolderOperations
{
    SessionNavigationState *navigation = nullptr;
    ChatSessionStore *store = nullptr;
    // The sidebar's lists read the store again.
    std::function<void()> sessionsChanged;
    // Opens a new chat of the agent in the project.
    std::function<void(const QString &agentId, const QString &projectId)> startChat;
    // Drops the chats of the agent in the project, before the binding goes.
    std::function<void(const QString &projectId, const QString &agentId)> forgetChats;
    std::function<QString(const QString &agentId)> agentName;
    std::function<void(const QString &line)> log;
    std::function<void(const QString &message)> showSuccess;
    std::function<void(const QString &message)> showError;
};
