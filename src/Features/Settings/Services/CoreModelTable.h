#pragma once

#include "Features/Settings/ProviderModels/Models/ModelInfo.h"
#include "Features/Settings/ProviderModels/Models/ProviderModelGroup.h"
#include "Features/Settings/ProviderModels/Services/CoreModelCommands.h"
#include "Features/Settings/Services/CoreModelTableOperations.h"
#include "Shared/Models/PresetModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class AppSettingsManager;
class MembershipManager;
class ModelSettingsViewModel;
class ProviderPresetManager;
class ProviderSettingsForm;

// The core's model table, status and fallbacks, and the model pick lists:
// from local configuration alone, or merged with the core's model list. Both
// follow the settings form's provider choice, the stored one until the app
// hands the form over.
class CoreModelTable : public QObject
{
    Q_OBJECT

public:
    CoreModelTable(AppSettingsManager *settings, std::shared_ptr<const ProviderPresetManager> presets,
                   CoreModelTableOperations operations, QObject *parent = nullptr);

    ModelSettingsViewModel *state() const { return m_state; }

    // A load that a newer one overtook publishes nothing.
    QCoro::Task<> loadModels();
    // Each shows a notice and reloads the models.
    QCoro::Task<> setDefaultModel(ModelInfo model);
    QCoro::Task<> setImageModel(ModelInfo model);
    QCoro::Task<> addFallback(ModelInfo model);
    QCoro::Task<> removeFallback(QString modelId);
    QCoro::Task<> addImageFallback(ModelInfo model);
    QCoro::Task<> removeImageFallback(QString modelId);
    // Runs one change, shows its notice and reloads the models.
    QCoro::Task<> changeModels(CoreModelCommands::Change change, QString modelId);

    void setProviderSettingsForm(ProviderSettingsForm *form);
    // The hosted models the plan allows may change with the profile.
    void setMembershipManager(MembershipManager *manager);
    void refreshAvailableModelsForCurrentProvider();
    QCoro::Task<> loadModelsForSettings();
    QString activeModelProviderKey() const;
    QList<ProviderModelGroup> localProviderModelGroups() const;
    QList<ModelOption> localModelOptionsForActiveProvider() const;

private:
    std::optional<QList<PresetModel>> hostedPresetModels() const;
    QString formActiveServiceSource() const;
    QString formSelectedProviderKey() const;
    QList<PresetModel> formConfiguredModels() const;
    QCoro::Task<std::optional<QString>> readModelCommand(QString command);

    AppSettingsManager *m_settings;
    std::shared_ptr<const ProviderPresetManager> m_presets;
    CoreModelTableOperations m_operations;
    ModelSettingsViewModel *m_state;
    QPointer<ProviderSettingsForm> m_providerSettingsForm;
    QPointer<MembershipManager> m_membership;
    quint64 m_modelsLoadSequence = 0;
    quint64 m_modelsForSettingsSequence = 0;
};
