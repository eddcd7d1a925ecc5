#pragma once

#include "Features/Chat/Composer/ChatQueryHistory.h"
#include "Features/Chat/Composer/ComposerModelGroup.h"
#include "Features/Chat/Composer/ComposerSkill.h"
#include "Features/Chat/Composer/PendingComposerQueue.h"
#include "Localization/I18n.h"
#include "Shared/Models/AgentOption.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the composer holds between redraws and page switches: the typed
// text, the attachments, the query history, the queues of waiting messages,
// the panels' selections, and the lists its panels offer (fed by the owner).
// Main thread only.
class ChatComposerDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the composer state")

public:
    using HistorySaver = std::function<void(const QStringList &)>;

    explicit ChatComposerDraft(QObject *parent = nullptr);

    // Where the query history comes from and goes to; none keeps it in memory.
    void useHistory(ChatQueryHistory history, HistorySaver saver);

    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text);
    QList<QUrl> attachedFiles() const { return m_attachedFiles; }
    void setAttachedFiles(const QList<QUrl> &files);
    // Appends the file unless it is attached already.
    void attach(const QUrl &file);

    ChatQueryHistory &history() { return m_history; }
    const ChatQueryHistory &history() const { return m_history; }
    void recordHistory(const QString &text);

    PendingComposerQueue &pending() { return m_pending; }
    void notifyPendingChanged() { Q_EMIT pendingChanged(); }

    // Panel selections; every text change sets the indices back to 0.
    int slashSelectedIndex = 0;
    int skillsSelectedIndex = 0;
    int agentSelectedIndex = 0;
    bool skillJustSelected = false;
    bool agentJustSelected = false;
    bool showComposerSelector = false;

    QList<AgentOption> availableAgents() const { return m_availableAgents; }
    void setAvailableAgents(const QList<AgentOption> &agents);
    QList<ComposerSkill> skills() const { return m_skills; }
    void setSkills(const QList<ComposerSkill> &skills);
    QList<I18n::SkillFields> skillCatalog() const { return m_skillCatalog; }
    void setSkillCatalog(const QList<I18n::SkillFields> &catalog);
    QList<ComposerModelGroup> modelGroups() const { return m_modelGroups; }
    void setModelGroups(const QList<ComposerModelGroup> &groups);
    // The chats the navigation still lists; the queues of the others are dropped.
    void setExistingSessionIds(const QSet<QUuid> &sessionIds);

Q_SIGNALS:
    void inputTextChanged();
    void attachedFilesChanged();
    void pendingChanged();
    void listsChanged();
    void selectionChanged();

private:
    QString m_inputText;
    QList<QUrl> m_attachedFiles;
    ChatQueryHistory m_history;
    HistorySaver m_historySaver;
    PendingComposerQueue m_pending;
    QList<AgentOption> m_availableAgents;
    QList<ComposerSkill> m_skills;
    QList<I18n::SkillFields> m_skillCatalog;
    QList<ComposerModelGroup> m_modelGroups;
};
