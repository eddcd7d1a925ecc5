/*
 * Presents the settings object's models as Qt list rows. A changed model table runs reload, which
 * updates the rows by model id; changes to the overview, the fallback chains or the running action
 * run refreshRowStates, which just announces the dependent roles. Those roles are not stored: data
 * works them out from the settings object on each read. A change that is not announced therefore
 * stays invisible to views until they read again.
 */
#include "Features/Settings/ProviderModels/ViewModels/ModelRowListModel.h"

#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

ModelRowListModel::ModelRowListModel(QObject *parent) : QAbstractListModel(parent) {}

void ModelRowListModel::setModelSettings(ModelSettingsViewModel *modelSettings)
{
    // Setting the same object again must not connect its signals a second time.
    if (m_modelSettings == modelSettings)
        return;
    // Cuts all connections from the former source, whose later signals would otherwise still
    // reload these rows. A source already destroyed reads as null here and needs no disconnecting.
    if (m_modelSettings)
        disconnect(m_modelSettings, nullptr, this, nullptr);
    m_modelSettings = modelSettings;
    if (modelSettings) {
        connect(modelSettings, &ModelSettingsViewModel::modelsChanged, this, &ModelRowListModel::reload);
        connect(modelSettings, &ModelSettingsViewModel::modelOverviewChanged, this, &ModelRowListModel::refreshRowStates);
        connect(modelSettings, &ModelSettingsViewModel::fallbackModelsChanged, this, &ModelRowListModel::refreshRowStates);
        connect(modelSettings, &ModelSettingsViewModel::imageFallbackModelsChanged, this,
                &ModelRowListModel::refreshRowStates);
    }
    // The new source may already hold models, so the rows load without waiting for a signal; a
    // null source empties them. This comes before the signal so that its handlers find the new
    // rows.
    reload();
    Q_EMIT modelSettingsChanged();
}

void ModelRowListModel::setIsPerformingAction(bool performing)
{
    if (m_isPerformingAction == performing)
        return;
    m_isPerformingAction = performing;
    refreshRowStates();
    Q_EMIT isPerformingActionChanged();
}

// Rows follow the model id; a load gives every row a fresh row id, so each kept row reports a change.
void ModelRowListModel::reload()
{
    // Taken before the update for the comparison below: swapping one model for another keeps the
    // count and emits no countChanged.
    const int oldCount = rowCount();
    KeyedRowsUpdate::apply(*this, m_models, m_modelSettings ? m_modelSettings->models() : QList<ModelInfo>{},
                           [](const ModelInfo &model) { return model.modelId; });
    if (oldCount != rowCount())
        Q_EMIT countChanged();
}

void ModelRowListModel::refreshRowStates()
{
    // With no rows, index(0) and the last index would both be invalid.
    if (m_models.isEmpty())
        return;
    // The button state of any row can depend on the shared settings, so the whole range is
    // announced. The roles match the second switch in data; a role added there belongs here too,
    // or views keep showing its old value.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1),
                       {IsImageModelRole, IsFallbackRole, IsImageFallbackRole, SetImageTitleKeyRole,
                        SetImageDisabledRole, ImageFallbackTitleKeyRole, ImageFallbackDisabledRole,
                        FallbackTitleKeyRole, FallbackDisabledRole, ShowsSetDefaultRole, SetDefaultDisabledRole});
}

// Without a source there is no image model and the model counts as being in neither chain. Chain
// membership compares exact ids.
ModelRowButtons ModelRowListModel::buttons(const ModelInfo &model) const
{
    if (!m_modelSettings)
        return ModelRowButtons::make(model, std::nullopt, false, false, m_isPerformingAction);
    return ModelRowButtons::make(model, m_modelSettings->modelOverview().imageModel,
                                 m_modelSettings->fallbackModels().contains(model.modelId),
                                 m_modelSettings->imageFallbackModels().contains(model.modelId), m_isPerformingAction);
}

// A flat list: rows have no children, so a valid parent gives 0.
int ModelRowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_models.size());
}

QVariant ModelRowListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index that is out of range, has a parent or belongs to another model; the result
    // is then an invalid QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ModelInfo &model = m_models.at(index.row());
    // Roles read straight from the model are answered first, so the buttons are built just for the
    // roles that need them.
    switch (role) {
    case ModelInfoRole: return QVariant::fromValue(model);
    case ModelIdRole: return model.modelId;
    case InputRole: return model.input;
    case ContextLengthRole: return model.contextLength;
    case IsLocalRole: return model.local;
    case IsAuthenticatedRole: return model.authenticated;
    case IsDefaultRole: return model.isDefault;
    case SupportsImageRole: return model.supportsImage;
    default: break;
    }
    const ModelRowButtons rowButtons = buttons(model);
    switch (role) {
    case IsImageModelRole: return rowButtons.isImageModel;
    // The source pointer may be null, in which case the role is false.
    case IsFallbackRole: return m_modelSettings && m_modelSettings->fallbackModels().contains(model.modelId);
    case IsImageFallbackRole: return m_modelSettings && m_modelSettings->imageFallbackModels().contains(model.modelId);
    case SetImageTitleKeyRole: return rowButtons.setImage.titleKey;
    case SetImageDisabledRole: return rowButtons.setImage.disabled;
    case ImageFallbackTitleKeyRole: return rowButtons.addImageFallback.titleKey;
    case ImageFallbackDisabledRole: return rowButtons.addImageFallback.disabled;
    case FallbackTitleKeyRole: return rowButtons.addFallback.titleKey;
    case FallbackDisabledRole: return rowButtons.addFallback.disabled;
    case ShowsSetDefaultRole: return rowButtons.setDefault.present;
    case SetDefaultDisabledRole: return rowButtons.setDefault.disabled;
    default: return {};
    }
}

// These are the names QML delegates use; a role without an entry here cannot be reached by name.
QHash<int, QByteArray> ModelRowListModel::roleNames() const
{
    return {{ModelInfoRole, "info"},
            {ModelIdRole, "modelId"},
            {InputRole, "input"},
            {ContextLengthRole, "contextLength"},
            {IsLocalRole, "isLocal"},
            {IsAuthenticatedRole, "isAuthenticated"},
            {IsDefaultRole, "isDefault"},
            {SupportsImageRole, "supportsImage"},
            {IsImageModelRole, "isImageModel"},
            {IsFallbackRole, "isFallback"},
            {IsImageFallbackRole, "isImageFallback"},
            {SetImageTitleKeyRole, "setImageTitleKey"},
            {SetImageDisabledRole, "setImageDisabled"},
            {ImageFallbackTitleKeyRole, "imageFallbackTitleKey"},
            {ImageFallbackDisabledRole, "imageFallbackDisabled"},
            {FallbackTitleKeyRole, "fallbackTitleKey"},
            {FallbackDisabledRole, "fallbackDisabled"},
            {ShowsSetDefaultRole, "showsSetDefault"},
            {SetDefaultDisabledRole, "setDefaultDisabled"}};
}
