/*
 * Declares a list model that joins two inputs: a settings object it watches but does not own, and
 * a flag telling that an action is running. Its rows are a private copy of the model table, while
 * button and chain states are derived on reading. QML sets both properties and reads the rows
 * through the named roles.
 */
#pragma once

#include "Features/Settings/ProviderModels/ViewModels/ModelRowButtons.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ModelSettingsViewModel;
// The property holds a pointer to a type that is just declared above; moc's generated code needs
// the full definition.
Q_MOC_INCLUDE("Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h")

// The core's models as the rows of the models page: each model with its
// roles in the two fallback chains and the state of its buttons.
class ModelRowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelSettingsViewModel *modelSettings READ modelSettings WRITE setModelSettings NOTIFY modelSettingsChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction WRITE setIsPerformingAction
                   NOTIFY isPerformingActionChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // Application roles start above Qt::UserRole, as the lower values belong to Qt.
        ModelInfoRole = Qt::UserRole + 1,
        ModelIdRole,
        InputRole,
        ContextLengthRole,
        IsLocalRole,
        IsAuthenticatedRole,
        IsDefaultRole,
        SupportsImageRole,
        IsImageModelRole,
        IsFallbackRole,
        IsImageFallbackRole,
        SetImageTitleKeyRole,
        SetImageDisabledRole,
        ImageFallbackTitleKeyRole,
        ImageFallbackDisabledRole,
        FallbackTitleKeyRole,
        FallbackDisabledRole,
        ShowsSetDefaultRole,
        SetDefaultDisabledRole,
    };

    explicit ModelRowListModel(QObject *parent = nullptr);

    ModelSettingsViewModel *modelSettings() const { return m_modelSettings; }
    void setModelSettings(ModelSettingsViewModel *modelSettings);
    bool isPerformingAction() const { return m_isPerformingAction; }
    void setIsPerformingAction(bool performing);
    int count() const { return rowCount(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void modelSettingsChanged();
    void isPerformingActionChanged();
    void countChanged();

private:
    // The row change calls such as beginInsertRows are protected in QAbstractItemModel, so the
    // helper needs friendship to announce its edits.
    friend class KeyedRowsUpdate;
    void reload();
    void refreshRowStates();
    ModelRowButtons buttons(const ModelInfo &model) const;

    // Not owned; becomes null when the settings object is destroyed, so each use tests it.
    QPointer<ModelSettingsViewModel> m_modelSettings;
    // The copy that rowCount and data answer from. It is changed in reload alone, so that the rows
    // and their notifications stay in step.
    QList<ModelInfo> m_models;
    bool m_isPerformingAction = false;
};
