/*
 * Decides which thinking efforts a model may be given, by looking its bare id up in the set of
 * models that presets flag as reasoning. That set is built on the first question and kept for the
 * object's lifetime, so presets changed later are not seen.
 */
#include "Features/Chat/Composer/ComposerEffortChoices.h"

#include "Shared/Models/ProviderPresetManager.h"

ComposerEffortChoices::ComposerEffortChoices(std::shared_ptr<const ProviderPresetManager> presets)
    : m_presets(std::move(presets))
{
}

QList<ThinkingEffort> ComposerEffortChoices::supported(const QString &modelId) const
{
    if (!modelSupportsReasoning(modelId))
        return {ThinkingEffort::auto_};
    return ThinkingEffortRules::supported(modelId);
}

QStringList ComposerEffortChoices::supportedRawValues(const QString &modelId) const
{
    QStringList raw;
    for (ThinkingEffort effort : supported(modelId))
        raw.append(ThinkingEffortRules::rawValue(effort));
    return raw;
}

bool ComposerEffortChoices::modelSupportsReasoning(const QString &modelId) const
{
    const QSet<QString> &capable = reasoningCapableModelIds();
    // Without any preset flagging a model, no model is restricted.
    return capable.isEmpty() || capable.contains(bareModelId(modelId));
}

QString ComposerEffortChoices::bareModelId(const QString &modelId)
{
    // Preset ids and asked ids both pass through here, so provider prefixes and case don't affect
    // the match: "a/b/Model-X" gives "model-x". Empty pieces are skipped, and a text without any
    // piece is only lower-cased.
    const QStringList pieces = modelId.split(u'/', Qt::SkipEmptyParts);
    return (pieces.isEmpty() ? modelId : pieces.last()).toLower();
}

const QSet<QString> &ComposerEffortChoices::reasoningCapableModelIds() const
{
    if (!m_reasoningCapableModelIds) {
        QSet<QString> ids;
        for (const ProviderPreset &preset : m_presets->loadPresets()) {
            for (const PresetModel &model : preset.models) {
                if (model.reasoning)
                    ids.insert(bareModelId(model.id));
            }
        }
        // An empty result is stored too, so the presets are not loaded again when none flags a
        // model.
        m_reasoningCapableModelIds = ids;
    }
    return *m_reasoningCapableModelIds;
}
