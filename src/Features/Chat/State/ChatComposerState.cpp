/*
 * Holds the composer's model and effort together with a per-model effort memory. Picking a model
 * looks up the remembered effort; picking an effort updates the memory and passes all of it to the
 * saver. Both end in `changed()`.
 */
#include "Features/Chat/State/ChatComposerState.h"

#include <QSettings>

ChatComposerState::ChatComposerState(QObject *parent)
    : ChatComposerState(ThinkingEffortStore::load(),
                        [](const EffortMemory &memory) { ThinkingEffortStore::save(memory); }, parent)
{
    // The saving lambda opens its own QSettings each time, since the one used for loading is a
    // temporary.
    m_draft->useHistory(ChatQueryHistory::load(QSettings()), [](const QStringList &entries) {
        QSettings settings;
        ChatQueryHistory(entries).save(settings);
    });
}

ChatComposerState::ChatComposerState(EffortMemory memory, EffortSaver saver, QObject *parent)
    : QObject(parent)
    , m_memory(std::move(memory))
    , m_saver(std::move(saver))
    , m_draft(new ChatComposerDraft(this))
{
}

void ChatComposerState::setActiveComposerModel(const QString &model)
{
    m_model = model;
    const QString effortModelId = model.isEmpty() ? m_defaultModelId : model;
    // A model with no entry starts from `auto_`; the key is the default id when `model` is empty.
    m_effort = ThinkingEffortRules::clamp(m_memory.value(effortModelId, ThinkingEffort::auto_), effortModelId);
    Q_EMIT changed();
}

void ChatComposerState::setActiveComposerEffort(ThinkingEffort effort)
{
    m_effort = effort;
    m_memory.insert(resolvedComposerModelId(), effort);
    if (m_saver)
        m_saver(m_memory);
    Q_EMIT changed();
}

QString ChatComposerState::activeComposerEffortRawValue() const
{
    return ThinkingEffortRules::rawValue(m_effort);
}

void ChatComposerState::setActiveComposerEffortRawValue(const QString &raw)
{
    // Raw text that matches no effort is ignored, and no signal is sent.
    if (const auto effort = ThinkingEffortRules::fromRawValue(raw))
        setActiveComposerEffort(*effort);
}

void ChatComposerState::setDefaultModelId(const QString &modelId)
{
    if (m_defaultModelId == modelId)
        return;
    m_defaultModelId = modelId;
    Q_EMIT changed();
}

QString ChatComposerState::resolvedComposerModelId() const
{
    return m_model.isEmpty() ? m_defaultModelId : m_model;
}
