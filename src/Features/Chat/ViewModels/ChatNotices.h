#pragma once

#include <QString>

// How the chat controller tells the user and the chat debug log.
class ChatNotices
{
public:
    virtual ~ChatNotices() = default;

    virtual void logChat(const QString &line) = 0;
    virtual void showErrorMessage(const QString &message) = 0;
    virtual void showSuccessMessage(const QString &message) = 0;
};
