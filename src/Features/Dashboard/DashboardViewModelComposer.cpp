// The composer's model and thinking effort as the dashboard offers them.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Chat/State/ChatComposerState.h"
#include "Shared/Models/ProviderPresetManager.h"

QString DashboardViewModel::resolvedComposerModelId() const
{
    return m_composerState->resolvedComposerModelId();
}

QString DashboardViewModel::activeComposerModel() const
{
    return m_composerState->activeComposerModel();
}

void DashboardViewModel::setActiveComposerModel(const QString &model)
{
    m_composerState->setActiveComposerModel(model);
}

ThinkingEffort DashboardViewModel::activeComposerEffort() const
{
    return m_composerState->activeComposerEffort();
}

void DashboardViewModel::setActiveComposerEffort(ThinkingEffort effort)
{
    m_composerState->setActiveComposerEffort(effort);
}

// A model that cannot reason gets the automatic effort alone. For the others the rules are asked
// with the full resolved id, not the shortened one used for the capability test.
QList<ThinkingEffort> DashboardViewModel::supportedComposerEfforts() const
{
    const QString modelId = resolvedComposerModelId();
    if (!modelSupportsReasoning(modelId))
        return {ThinkingEffort::auto_};
    return ThinkingEffortRules::supported(modelId);
}

// Keeps the order of supportedComposerEfforts, so an index means the same effort in both lists.
QStringList DashboardViewModel::supportedComposerEffortRawValues() const
{
    QStringList raw;
    for (ThinkingEffort effort : supportedComposerEfforts())
        raw.append(ThinkingEffortRules::rawValue(effort));
    return raw;
}

bool DashboardViewModel::modelSupportsReasoning(const QString &modelId) const
{
    const QSet<QString> &capable = reasoningCapableModelIds();
    // Without any preset flagging a model, no model is restricted.
    return capable.isEmpty() || capable.contains(bareModelId(modelId));
}

// Keeps the last non-empty part in lower case: "vendor/Model-A" and "model-a" both give "model-a".
// An id made of slashes alone has no parts and comes back as it is.
QString DashboardViewModel::bareModelId(const QString &modelId)
{
    const QStringList pieces = modelId.split(u'/', Qt::SkipEmptyParts);
    return (pieces.isEmpty() ? modelId : pieces.last()).toLower();
}

const QSet<QString> &DashboardViewModel::reasoningCapableModelIds() const
{
    // The presets are read on the first call only. An empty result is kept too, because the
    // optional then holds a set, so later calls do not read the presets again. Callers get a
    // reference into this cache.
    if (!m_reasoningCapableModelIds) {
        QSet<QString> ids;
        for (const ProviderPreset &preset : m_presetManager->loadPresets()) {
            for (const PresetModel &model : preset.models) {
                if (model.reasoning)
                    ids.insert(bareModelId(model.id));
            }
        }
        m_reasoningCapableModelIds = ids;
    }
    return *m_reasoningCapableModelIds;
}
