#pragma once

#include "Features/Settings/ProviderModels/Models/ModelInfo.h"
#include "Features/Settings/ViewModels/ModelsPageOperations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ModelSettingsViewModel;
Q_MOC_INCLUDE("Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h")

// The models page: the core's model table it shows and the changes its rows
// start, each running to its end on its own.
class ModelsPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app")
    Q_PROPERTY(ModelSettingsViewModel *modelSettings READ modelSettings CONSTANT)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)

public:
    ModelsPageViewModel(ModelSettingsViewModel *modelSettings, ModelsPageOperations operations,
                        QObject *parent = nullptr);

    ModelSettingsViewModel *modelSettings() const { return m_modelSettings; }
    // The window's busy mark, as the host last told it.
    bool isPerformingAction() const { return m_isPerformingAction; }
    void setPerformingAction(bool performing);

    Q_INVOKABLE void startLoadModels();
    Q_INVOKABLE void startSetDefaultModel(const ModelInfo &model);
    Q_INVOKABLE void startSetImageModel(const ModelInfo &model);
    Q_INVOKABLE void startAddFallback(const ModelInfo &model);
    Q_INVOKABLE void startAddImageFallback(const ModelInfo &model);
    Q_INVOKABLE void startRemoveFallback(const QString &modelId);
    Q_INVOKABLE void startRemoveImageFallback(const QString &modelId);

Q_SIGNALS:
    void isPerformingActionChanged();

private:
    void startChange(CoreModelCommands::Change change, const QString &modelId);

    ModelSettingsViewModel *m_modelSettings;
    ModelsPageOperations m_operations;
    bool m_isPerformingAction = false;
};
