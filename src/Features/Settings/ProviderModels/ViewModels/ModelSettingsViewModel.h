/*
 * Holds model data that other code pushes in through setters and that views follow through change
 * signals. It loads and checks nothing itself. QML can read the table, overview, chains and
 * loading flag, but can write just the task count; the two pick lists have no property and are
 * reached from C++. ModelRowListModel listens to the table, overview and chain signals to keep its
 * rows current.
 */
#pragma once

#include "Features/Settings/ProviderModels/Models/ModelInfo.h"
#include "Features/Settings/ProviderModels/Models/ModelOverview.h"
#include "Features/Settings/ProviderModels/Models/ProviderModelGroup.h"
#include "Shared/Models/ModelOption.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the app knows of models: the core's model table, status and fallback
// chains, and the two pick lists. The composer's own model, effort and
// per-session choices live in the chat layer's composer state.
class ModelSettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(QVariantList models READ modelList NOTIFY modelsChanged)
    Q_PROPERTY(ModelOverview modelOverview READ modelOverview NOTIFY modelOverviewChanged)
    Q_PROPERTY(int maxConcurrentTasks READ maxConcurrentTasks WRITE setMaxConcurrentTasks NOTIFY maxConcurrentTasksChanged)
    Q_PROPERTY(QList<QString> fallbackModels READ fallbackModels NOTIFY fallbackModelsChanged)
    Q_PROPERTY(QList<QString> imageFallbackModels READ imageFallbackModels NOTIFY imageFallbackModelsChanged)
    Q_PROPERTY(bool isLoadingModels READ isLoadingModels NOTIFY isLoadingModelsChanged)

public:
    // The value until the first setMaxConcurrentTasks call.
    static constexpr int defaultMaxConcurrentTasks = 4;

    explicit ModelSettingsViewModel(QObject *parent = nullptr);

    // A reference into this object: copy the list if it must outlast the next setModels call.
    const QList<ModelInfo> &models() const { return m_models; }
    void setModels(const QList<ModelInfo> &models);
    const ModelOverview &modelOverview() const { return m_modelOverview; }
    void setModelOverview(const ModelOverview &overview);
    int maxConcurrentTasks() const { return m_maxConcurrentTasks; }
    // The one setter that QML can reach, through the property's WRITE. The count is stored as
    // given.
    void setMaxConcurrentTasks(int count);
    QStringList fallbackModels() const { return m_fallbackModels; }
    void setFallbackModels(const QStringList &models);
    QStringList imageFallbackModels() const { return m_imageFallbackModels; }
    void setImageFallbackModels(const QStringList &models);
    bool isLoadingModels() const { return m_isLoadingModels; }
    void setIsLoadingModels(bool loading);

    // Returned by reference like the model table, and replaced by the next setAvailableModels
    // call.
    const QList<ProviderModelGroup> &availableModelGroups() const { return m_availableModelGroups; }
    const QList<ModelOption> &availableModelsForSettings() const { return m_availableModelsForSettings; }
    // Both lists are always replaced together.
    void setAvailableModels(const QList<ProviderModelGroup> &groups, const QList<ModelOption> &settingsOptions);

Q_SIGNALS:
    // Sent just when the table differs from the one held, so a listener may rebuild its rows on
    // it.
    void modelsChanged();
    void modelOverviewChanged();
    void maxConcurrentTasksChanged();
    void fallbackModelsChanged();
    void imageFallbackModelsChanged();
    void isLoadingModelsChanged();
    // One signal stands for both pick lists, as they change together.
    void availableModelsChanged();

private:
    // Serves the models property alone; C++ callers use models(), which makes no variant copies.
    QVariantList modelList() const;

    QList<ModelInfo> m_models;
    ModelOverview m_modelOverview;
    int m_maxConcurrentTasks = defaultMaxConcurrentTasks;
    QStringList m_fallbackModels;
    QStringList m_imageFallbackModels;
    bool m_isLoadingModels = false;
    QList<ProviderModelGroup> m_availableModelGroups;
    QList<ModelOption> m_availableModelsForSettings;
};
