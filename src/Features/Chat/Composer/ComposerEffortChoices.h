#pragma once

#include "Features/Chat/Models/ThinkingEffort.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ProviderPresetManager;

// The thinking efforts the composer offers for a model: every effort its
// rules allow when a preset flags the model as reasoning, else only auto.
class ComposerEffortChoices
{
public:
    explicit ComposerEffortChoices(std::shared_ptr<const ProviderPresetManager> presets);

    QList<ThinkingEffort> supported(const QString &modelId) const;
    QStringList supportedRawValues(const QString &modelId) const;
    bool modelSupportsReasoning(const QString &modelId) const;
    static QString bareModelId(const QString &modelId);

private:
    const QSet<QString> &reasoningCapableModelIds() const;

    std::shared_ptr<const ProviderPresetManager> m_presets;
    mutable std::optional<QSet<QString>> m_reasoningCapableModelIds;
};
