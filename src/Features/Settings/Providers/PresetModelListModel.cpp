/*
 * Turns each preset model into a row for QML: data() picks the field or derived text for a role,
 * and roleNames() gives the name QML reads it by. A new role needs an entry in both.
 */
#include "Features/Settings/Providers/PresetModelListModel.h"

#include "Features/Settings/ProviderConfiguration/HostedProviderRules.h"
#include "Features/Settings/Views/FormatTokenCount.h"

QVariant PresetModelListModel::data(const QModelIndex &index, int role) const
{
    // Keeps a stale or foreign index away from the at() below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const PresetModel &model = values().at(index.row());
    switch (role) {
    case ModelIdRole: return model.id;
    case LabelRole: return HostedProviderRules::modelLabel(model);
    case ContextWindowTextRole: return formatTokenCount(model.contextWindow);
    case ShowsImageMarkRole: return HostedProviderRules::showsImageMark(model);
    case ReasoningRole: return model.reasoning;
    default: return {};
    }
}

QHash<int, QByteArray> PresetModelListModel::roleNames() const
{
    return {{ModelIdRole, "modelId"},
            {LabelRole, "label"},
            {ContextWindowTextRole, "contextWindowText"},
            {ShowsImageMarkRole, "showsImageMark"},
            {ReasoningRole, "reasoning"}};
}
