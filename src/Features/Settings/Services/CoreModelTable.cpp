/*
 * Fills one ModelSettingsViewModel along two independent paths: the core's status, list and
 * fallback commands, and the pick lists built from local configuration, with or without the core's
 * JSON list merged in. Each asynchronous path has its own sequence counter, so a run publishes
 * only while it is the latest. A model change runs its command, shows a notice and repeats the
 * first path before the busy mark is lifted. Coroutines that touch members after a suspension hold
 * a QPointer to the table, because it may be destroyed while they wait.
 */
#include "Features/Settings/Services/CoreModelTable.h"

#include "Core/Auth/MembershipManager.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"
#include "Features/Settings/ProviderModels/Services/ModelChoices.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Localization/I18n.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/ProviderPresetManager.h"

namespace {

// The redirect needs a shell and folds standard error into the captured output, so the parser
// receives both streams.
const QString runtimeModelListCommand = QStringLiteral("orvane models list --json 2>&1");

} // namespace

CoreModelTable::CoreModelTable(AppSettingsManager *settings, std::shared_ptr<const ProviderPresetManager> presets,
                               CoreModelTableOperations operations, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_presets(std::move(presets))
    , m_operations(std::move(operations))
    , m_state(new ModelSettingsViewModel(this))
{
}

// Nothing when the command could not run.
QCoro::Task<std::optional<QString>> CoreModelTable::readModelCommand(QString command)
{
    auto task = m_operations.core.runCommand(std::move(command), CoreModelCommands::timeoutSeconds);
    // No member is touched after this await, so the table may be destroyed meanwhile without a
    // guard here.
    const ShellResult result = co_await std::move(task);
    co_return result.output;
}

void CoreModelTable::setMembershipManager(MembershipManager *manager)
{
    // Setting the same manager again must not connect a second time, or one profile sync would run
    // the reload twice.
    if (m_membership == manager)
        return;
    if (m_membership)
        disconnect(m_membership, &MembershipManager::profileSynced, this, nullptr);
    m_membership = manager;
    if (!manager)
        return;
    // The refresh publishes the local lists at once; the load then replaces them when the core has
    // answered. Setting a manager refreshes nothing by itself, the lists follow at its next sync.
    connect(manager, &MembershipManager::profileSynced, this, [this] {
        refreshAvailableModelsForCurrentProvider();
        loadModelsForSettings();
    });
}

QCoro::Task<> CoreModelTable::loadModels()
{
    QPointer<CoreModelTable> self(this);
    const quint64 sequence = ++m_modelsLoadSequence;
    // The test of self comes first, so the counter is not read through a destroyed table. If two
    // loads start in a row, the first holds 1 while the counter reads 2: it publishes nothing
    // more.
    const auto isLatest = [&] { return self && sequence == m_modelsLoadSequence; };
    m_state->setIsLoadingModels(true);

    // All four run at once; their results are published in this order.
    auto status = readModelCommand(CoreModelCommands::statusCommand);
    auto list = readModelCommand(CoreModelCommands::listCommand);
    auto fallbacks = readModelCommand(CoreModelCommands::fallbacksCommand);
    auto imageFallbacks = readModelCommand(CoreModelCommands::imageFallbacksCommand);

    // The tasks started when they were called, so awaiting only collects their output. An
    // overtaken load still waits for the remaining ones before it ends.
    const std::optional<QString> statusOutput = co_await status;
    if (isLatest()) {
        m_state->setModelOverview(CoreModelCommands::parseModelStatus(statusOutput));
        // Runs as soon as the status is in, before the other three results have been awaited.
        m_operations.modelsKnown();
    }
    const std::optional<QString> listOutput = co_await list;
    if (isLatest())
        m_state->setModels(CoreModelCommands::sortedModels(CoreModelCommands::parseModelList(listOutput)));
    const std::optional<QString> fallbacksOutput = co_await fallbacks;
    if (isLatest())
        m_state->setFallbackModels(CoreModelCommands::parseFallbackList(fallbacksOutput));
    const std::optional<QString> imageFallbacksOutput = co_await imageFallbacks;
    if (!isLatest())
        co_return;
    // Only the latest load gets here, so an overtaken one leaves the loading mark for its
    // successor to clear.
    m_state->setImageFallbackModels(CoreModelCommands::parseFallbackList(imageFallbacksOutput));
    m_state->setIsLoadingModels(false);
}

// Like the five wrappers below, this only picks the Change value and hands back the task of
// changeModels. Additions and picks pass the model's modelId; removals receive the id directly.
QCoro::Task<> CoreModelTable::setDefaultModel(ModelInfo model)
{
    return changeModels(CoreModelCommands::Change::setDefault, model.modelId);
}

QCoro::Task<> CoreModelTable::setImageModel(ModelInfo model)
{
    return changeModels(CoreModelCommands::Change::setImage, model.modelId);
}

QCoro::Task<> CoreModelTable::addFallback(ModelInfo model)
{
    return changeModels(CoreModelCommands::Change::addFallback, model.modelId);
}

QCoro::Task<> CoreModelTable::removeFallback(QString modelId)
{
    return changeModels(CoreModelCommands::Change::removeFallback, modelId);
}

QCoro::Task<> CoreModelTable::addImageFallback(ModelInfo model)
{
    return changeModels(CoreModelCommands::Change::addImageFallback, model.modelId);
}

QCoro::Task<> CoreModelTable::removeImageFallback(QString modelId)
{
    return changeModels(CoreModelCommands::Change::removeImageFallback, modelId);
}

QCoro::Task<> CoreModelTable::changeModels(CoreModelCommands::Change change, QString modelId)
{
    QPointer<CoreModelTable> self(this);
    // The busy mark covers the command and the reload after it, not just the command.
    m_operations.setBusy(true);
    auto task = m_operations.core.runCommand(CoreModelCommands::commandLine(change, modelId),
                                             CoreModelCommands::timeoutSeconds);
    const ShellResult result = co_await std::move(task);
    if (!self)
        co_return;
    // A command that never ran, timed out or exited non-zero failed too.
    if (CoreModelCommands::changeFailed(result.output, result.succeeded()))
        m_operations.core.showError(I18n::format(CoreModelCommands::failureNoticeKey(change), std::nullopt,
                                               {result.output.value_or(QString())}));
    else
        m_operations.core.showSuccess(I18n::format(CoreModelCommands::successNoticeKey(change), std::nullopt, {modelId}));
    // The reload runs after a failure too, so the table shows what the core reports rather than
    // what was asked for. It counts as the newest load and overtakes one still in progress.
    auto reload = loadModels();
    co_await reload;
    if (!self)
        co_return;
    // Reached even if a newer load overtook the reload, since loadModels then simply ends without
    // publishing.
    m_operations.setBusy(false);
}

void CoreModelTable::setProviderSettingsForm(ProviderSettingsForm *form)
{
    // The form is held weakly, and null returns to the stored settings. No signal of the form is
    // connected here, so later edits reach the lists only through another refresh or load.
    m_providerSettingsForm = form;
    refreshAvailableModelsForCurrentProvider();
}

void CoreModelTable::refreshAvailableModelsForCurrentProvider()
{
    const QList<ProviderModelGroup> groups = localProviderModelGroups();
    QList<ModelOption> options = ModelChoices::flattenModelGroups(groups);
    // When the groups flatten to nothing, the options come from the active provider alone, while
    // the groups are still published as they are.
    if (options.isEmpty())
        options = localModelOptionsForActiveProvider();
    m_state->setAvailableModels(groups, options);
    m_operations.modelsKnown();
}

QCoro::Task<> CoreModelTable::loadModelsForSettings()
{
    QPointer<CoreModelTable> self(this);
    const quint64 sequence = ++m_modelsForSettingsSequence;
    // The key and the local lists are taken before the wait, so the merge uses one consistent view
    // of the provider choice. A choice made during the wait needs a new load, which makes this one
    // stale.
    const QString activeKey = activeModelProviderKey();
    const QList<ProviderModelGroup> localGroups = localProviderModelGroups();
    const QList<ModelOption> localOptions = localModelOptionsForActiveProvider();

    auto read = readModelCommand(runtimeModelListCommand);
    const std::optional<QString> output = co_await read;
    if (!self || sequence != m_modelsForSettingsSequence)
        co_return;
    const QList<ModelOption> runtime = SubAgentsViewModel::parseModelList(output);

    const QList<ProviderModelGroup> groups = ModelChoices::mergeModelGroups(localGroups, runtime);
    QList<ModelOption> options = ModelChoices::flattenModelGroups(groups);
    // Same fallback as in the local refresh, but with the core's models for the active provider
    // merged in. The last argument is false only for the hosted key.
    if (options.isEmpty())
        options = ModelChoices::mergeModelOptions(localOptions, ModelChoices::modelsForActiveProvider(runtime, activeKey),
                                                  activeKey != ModelChoices::hostedKey);
    m_state->setAvailableModels(groups, options);
    m_operations.modelsKnown();
}

QString CoreModelTable::activeModelProviderKey() const
{
    return ModelChoices::activeModelProviderKey(formActiveServiceSource(), formSelectedProviderKey(),
                                                m_operations.selectedAgentModel());
}

QList<ProviderModelGroup> CoreModelTable::localProviderModelGroups() const
{
    ModelChoices::LocalInputs inputs;
    inputs.sources = m_settings->loadConfiguredProviderModelSources();
    inputs.activeKey = activeModelProviderKey();
    inputs.editedConfiguredModels = formConfiguredModels();
    inputs.hostedPresetModels = hostedPresetModels();
    // The filter captures a weak pointer instead of the table and tests it again when called. A
    // manager that has gone by then lets the models through unfiltered; without a manager no
    // filter is set at all.
    if (QPointer<MembershipManager> membership = m_membership) {
        inputs.membershipFilter = [membership](const QList<PresetModel> &models) {
            return membership ? membership->filterAllowedQuorvexModels(models) : models;
        };
    }
    return ModelChoices::localProviderModelGroups(inputs);
}

QList<ModelOption> CoreModelTable::localModelOptionsForActiveProvider() const
{
    return ModelChoices::localModelOptionsForActiveProvider(activeModelProviderKey(), formConfiguredModels(),
                                                            hostedPresetModels());
}

std::optional<QList<PresetModel>> CoreModelTable::hostedPresetModels() const
{
    // Nothing means there is no hosted preset, which stays distinct from a preset with an empty
    // model list.
    if (const std::optional<ProviderPreset> preset = m_presets->findProvider(ModelChoices::hostedKey))
        return preset->models;
    return std::nullopt;
}

// Until the app hands the form over, it would hold the stored settings.
QString CoreModelTable::formActiveServiceSource() const
{
    // The weak pointer reads null once the form is destroyed, so this and the two getters below
    // then return to the stored settings.
    return m_providerSettingsForm ? m_providerSettingsForm->editedActiveServiceSource()
                                  : m_settings->settings().activeServiceSource;
}

QString CoreModelTable::formSelectedProviderKey() const
{
    return m_providerSettingsForm ? m_providerSettingsForm->editedSelectedProviderKey()
                                  : m_settings->settings().selectedProviderKey;
}

QList<PresetModel> CoreModelTable::formConfiguredModels() const
{
    return m_providerSettingsForm ? m_providerSettingsForm->editedConfiguredModels()
                                  : m_settings->settings().configuredModels;
}
