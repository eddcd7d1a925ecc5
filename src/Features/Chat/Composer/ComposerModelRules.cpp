/*
 * Turns model groups and the current choice into a button label, panel rows and picker options. An
 * empty current model stands for the default in the label and the panel, whereas the agent picker
 * offers the default as an option of its own. The panel identifies models by runtimeId and the
 * agent picker by id, so values from one don't necessarily fit the other.
 */
#include "Features/Chat/Composer/ComposerModelRules.h"

#include "Features/Chat/Composer/ComposerText.h"

#include <QSet>

namespace {

// A lone dash counts as no model, just like an empty text.
bool isKnown(const QString &model)
{
    return !model.isEmpty() && model != QLatin1String("-");
}

QSet<QString> runtimeIds(const QList<ComposerModelGroup> &groups)
{
    QSet<QString> ids;
    for (const ComposerModelGroup &group : groups) {
        for (const ModelOption &model : group.models)
            ids.insert(model.runtimeId);
    }
    return ids;
}

} // namespace

namespace ComposerModelRules {

QString buttonLabel(const QString &activeComposerModel, const QString &defaultModel)
{
    const QString name = ComposerText::shortModelName(activeComposerModel.isEmpty() ? defaultModel
                                                                                     : activeComposerModel);
    // The check comes after shortening, so "x/-" and "x/" also end up as "Model".
    return isKnown(name) ? name : QStringLiteral("Model");
}

QList<ComposerRow> panelRows(const QList<ComposerModelGroup> &groups, const QString &currentModel,
                             const QString &defaultModel)
{
    const QString current = currentModel.isEmpty() ? defaultModel : currentModel;
    QList<ComposerRow> rows;
    // A current model outside the groups still gets a row, so the selection stays visible. It has
    // no header and no provider badge.
    if (isKnown(current) && !runtimeIds(groups).contains(current)) {
        rows.append({ComposerRowKind::Model, current, ComposerText::shortModelName(current), {}, {}, 0, true});
    }
    for (const ComposerModelGroup &group : groups) {
        // A group without models would leave a header with nothing under it.
        if (group.models.isEmpty())
            continue;
        rows.append({ComposerRowKind::ModelHeader, group.providerKey, group.displayName, {}, group.providerKey,
                     int(group.models.size()), false});
        for (const ModelOption &model : group.models) {
            // Selection compares the full runtimeId, not the short title, since two providers may
            // share a short name.
            rows.append({ComposerRowKind::Model, model.runtimeId, ComposerText::shortModelName(model.name), {},
                         group.providerKey, 0, model.runtimeId == current});
        }
    }
    return rows;
}

QList<PickerOption> agentPickerOptions(const QString &defaultOptionTitle, const QString &currentRawModel,
                                       const QList<ModelOption> &models)
{
    QList<PickerOption> options{{defaultOptionTitle, QString()}};
    const bool listed = std::any_of(models.cbegin(), models.cend(),
                                    [&](const ModelOption &model) { return model.id == currentRawModel; });
    // A configured model missing from the list is added, so the picker can still show it: "x/foo"
    // appears as "foo" with "x/foo" as its value.
    if (!currentRawModel.isEmpty() && !listed)
        options.append({ComposerText::shortModelName(currentRawModel), currentRawModel});
    for (const ModelOption &model : models)
        options.append({ComposerText::shortModelName(model.name), model.id});
    return options;
}

} // namespace ComposerModelRules
