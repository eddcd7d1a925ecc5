#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ThinkingEffort.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class ChatSessionStore;
class QObject;

// What the chat controller uses of the dashboard that owns it: navigation,
// the chat session files and the user-facing notices. The dashboard
// implements it and hands itself over at the end of its construction.
class ChatDashboardLink
{
public:
    virtual ~ChatDashboardLink() = default;

    virtual QString selectedAgentId() const = 0;
    virtual void setSelectedAgentId(const QString &agentId) = 0;
    // The chat open for an agent (its entry in selectedSessionIdByAgent).
    virtual std::optional<QUuid> selectedSessionId(const QString &agentId) const = 0;

    // The stored messages of a chat; nothing when it has no readable file.
    virtual std::optional<QList<ChatMessage>> loadSessionMessages(const QUuid &sessionId) = 0;
    // Replaces a stored chat's messages and saves it at once; `touchUpdatedAt`
    // also sets the chat's date of last change to now.
    virtual void saveSessionMessages(const QUuid &sessionId, const QList<ChatMessage> &messages,
                                     bool touchUpdatedAt) = 0;

    virtual void logChat(const QString &line) = 0;
    virtual void showErrorMessage(const QString &message) = 0;
    virtual void showSuccessMessage(const QString &message) = 0;
    virtual QString agentDisplayName(const QString &agentId) const { return agentId; }

    // Used by the turn engine.
    virtual ChatSessionStore *chatSessionStore() const { return nullptr; }
    virtual QObject *collabViewModel() const { return nullptr; }
    virtual QHash<QString, QString> *appliedSessionModels() { return nullptr; }
    virtual QHash<QString, ThinkingEffort> *appliedSessionThinking() { return nullptr; }
    virtual QString activeComposerModel() const { return {}; }
    virtual ThinkingEffort activeComposerEffort() const { return ThinkingEffort::auto_; }
    virtual void setActiveComposerEffort(ThinkingEffort) {}
    virtual std::optional<QUuid> ensureActiveSessionId(const QString &, const QList<ChatMessage> &) { return std::nullopt; }
};
