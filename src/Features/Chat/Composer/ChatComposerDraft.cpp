/*
 * Holds the composer's state and announces each kind of change by signal, so that views can come
 * and go without losing it. Setters for text and attachments stay silent when nothing changed,
 * while those for the lists and the queues emit on every call.
 */
#include "Features/Chat/Composer/ChatComposerDraft.h"

#include "Features/Chat/Composer/ComposerSuggestionRules.h"

ChatComposerDraft::ChatComposerDraft(QObject *parent)
    : QObject(parent)
{
}

void ChatComposerDraft::useHistory(ChatQueryHistory history, HistorySaver saver)
{
    m_history = std::move(history);
    m_historySaver = std::move(saver);
}

void ChatComposerDraft::setInputText(const QString &text)
{
    if (m_inputText == text)
        return;
    m_inputText = text;
    // The lists are filtered by the text, so an old index could point at another row. All of this
    // is reset before the signals, whose listeners read it at once.
    slashSelectedIndex = 0;
    skillsSelectedIndex = 0;
    agentSelectedIndex = 0;
    if (skillJustSelected && !ComposerSuggestionRules::keepsSkillPick(text))
        skillJustSelected = false;
    if (agentJustSelected && !ComposerSuggestionRules::keepsAgentPick(text))
        agentJustSelected = false;
    Q_EMIT inputTextChanged();
    Q_EMIT selectionChanged();
}

void ChatComposerDraft::setAttachedFiles(const QList<QUrl> &files)
{
    // Keeps the first of any duplicates and the given order; the comparison below is made on this
    // reduced list.
    QList<QUrl> unique;
    for (const QUrl &file : files) {
        if (!unique.contains(file))
            unique.append(file);
    }
    if (m_attachedFiles == unique)
        return;
    m_attachedFiles = unique;
    Q_EMIT attachedFilesChanged();
}

void ChatComposerDraft::attach(const QUrl &file)
{
    if (file.isEmpty() || m_attachedFiles.contains(file))
        return;
    m_attachedFiles.append(file);
    Q_EMIT attachedFilesChanged();
}

void ChatComposerDraft::recordHistory(const QString &text)
{
    // The saver receives the full list of entries after each record, not just the new one.
    m_history.record(text);
    if (m_historySaver)
        m_historySaver(m_history.entries());
}

void ChatComposerDraft::setAvailableAgents(const QList<AgentOption> &agents)
{
    m_availableAgents = agents;
    Q_EMIT listsChanged();
}

void ChatComposerDraft::setSkills(const QList<ComposerSkill> &skills)
{
    m_skills = skills;
    Q_EMIT listsChanged();
}

void ChatComposerDraft::setSkillCatalog(const QList<I18n::SkillFields> &catalog)
{
    m_skillCatalog = catalog;
    Q_EMIT listsChanged();
}

void ChatComposerDraft::setModelGroups(const QList<ComposerModelGroup> &groups)
{
    m_modelGroups = groups;
    Q_EMIT listsChanged();
}

void ChatComposerDraft::setExistingSessionIds(const QSet<QUuid> &sessionIds)
{
    // Emitted even when no queue was dropped.
    m_pending.keepOnly(sessionIds);
    Q_EMIT pendingChanged();
}
