#pragma once

#include "Features/Chat/Composer/ComposerModelGroup.h"
#include "Features/Chat/Composer/ComposerRow.h"

#include <QList>
#include <QString>

// What the model button shows and which rows its panel and the agent's own
// model picker offer.
namespace ComposerModelRules {

inline constexpr const char *hostedProviderKey = "quorvex";

struct PickerOption
{
    QString title;
    QString value;

    friend bool operator==(const PickerOption &, const PickerOption &) = default;
};

// The short name of the chosen model, else of the default; "Model" while neither is known.
QString buttonLabel(const QString &activeComposerModel, const QString &defaultModel);
// Headers and model rows; a current model no group lists comes first.
QList<ComposerRow> panelRows(const QList<ComposerModelGroup> &groups, const QString &currentModel,
                             const QString &defaultModel);
// The agent picker: the default option (empty value), an unlisted configured
// model, then every model by id.
QList<PickerOption> agentPickerOptions(const QString &defaultOptionTitle, const QString &currentRawModel,
                                       const QList<ModelOption> &models);

} // namespace ComposerModelRules
