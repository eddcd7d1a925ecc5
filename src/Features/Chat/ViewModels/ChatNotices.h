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
    // The text of a dotted key in the app's language; the key itself when no table has it.
    virtual QString localizedText(const QString &key) = 0;
};
