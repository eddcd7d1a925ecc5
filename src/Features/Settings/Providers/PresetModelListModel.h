#pragma once

#include "Features/Settings/Providers/ValueListModel.h"
#include "Shared/Models/PresetModel.h"

#include <QtQml/qqmlregistration.h>

struct PresetModelIdOf
{
    QString operator()(const PresetModel &model) const { return model.id; }
};

// Models of a provider as rows: the hosted card's tiles and the custom
// provider editor's model list.
class PresetModelListModel : public ValueListModel<PresetModel, PresetModelIdOf>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Handed out by the provider views' state objects")

public:
    enum Role { ModelIdRole = Qt::UserRole + 1, LabelRole, ContextWindowTextRole, ShowsImageMarkRole, ReasoningRole };

    using ValueListModel::ValueListModel;
    using ValueListModel::setValues;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
