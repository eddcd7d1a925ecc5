// The core's model commands and the model pick lists as the dashboard runs them.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/MembershipManager.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Settings/ProviderModels/Services/ModelChoices.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Localization/I18n.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/ProviderPresetManager.h"

namespace {

// Error output is merged into the same text, so the parser receives both streams.
const QString runtimeModelListCommand = QStringLiteral("orvane models list --json 2>&1");

// Nothing when the service is gone or the command could not run.
QCoro::Task<std::optional<QString>> readModelCommand(QPointer<OrvaneService> service, QString command)
{
    if (!service)
        co_return std::nullopt;
    auto task = service->runCommand(command, CoreModelCommands::timeoutSeconds);
    const std::optional<QString> output = co_await task;
    co_return output;
}

} // namespace

// Reads the status, the model list and both fallback lists, and publishes each as it is reached. A
// newer call takes over from an older one: if load 1 is waiting when load 2 starts, the member
// becomes 2, load 1 compares its own 1 with it and publishes nothing more.
QCoro::Task<> DashboardViewModel::loadModels()
{
    QPointer<DashboardViewModel> self(this);
    const quint64 sequence = ++m_modelsLoadSequence;
    // The dashboard is tested first, because reading the sequence member needs it alive.
    const auto isLatest = [&] { return self && sequence == m_modelsLoadSequence; };
    m_modelSettingsViewModel->setIsLoadingModels(true);

    // All four run at once; their results are published in this order.
    auto status = readModelCommand(m_orvaneService, CoreModelCommands::statusCommand);
    auto list = readModelCommand(m_orvaneService, CoreModelCommands::listCommand);
    auto fallbacks = readModelCommand(m_orvaneService, CoreModelCommands::fallbacksCommand);
    auto imageFallbacks = readModelCommand(m_orvaneService, CoreModelCommands::imageFallbacksCommand);

    // An overtaken load still waits for its remaining commands; only the publishing is skipped.
    const std::optional<QString> statusOutput = co_await status;
    if (isLatest()) {
        m_modelSettingsViewModel->setModelOverview(CoreModelCommands::parseModelStatus(statusOutput));
        // The overview has just supplied the default model, which the composer's choice depends
        // on.
        ensureActiveComposerModel();
    }
    const std::optional<QString> listOutput = co_await list;
    if (isLatest())
        m_modelSettingsViewModel->setModels(CoreModelCommands::sortedModels(CoreModelCommands::parseModelList(listOutput)));
    const std::optional<QString> fallbacksOutput = co_await fallbacks;
    if (isLatest())
        m_modelSettingsViewModel->setFallbackModels(CoreModelCommands::parseFallbackList(fallbacksOutput));
    const std::optional<QString> imageFallbacksOutput = co_await imageFallbacks;
    // Only the latest load takes the loading mark down, so an older one that ends first cannot
    // clear it while the newer is still reading.
    if (!isLatest())
        co_return;
    m_modelSettingsViewModel->setImageFallbackModels(CoreModelCommands::parseFallbackList(imageFallbacksOutput));
    m_modelSettingsViewModel->setIsLoadingModels(false);
}

// This and the five operations after it differ only in the change they name. They return the task
// of changeModels, which has its own copy of the model id, so the argument need not outlive the
// call.
QCoro::Task<> DashboardViewModel::setDefaultModel(ModelInfo model)
{
    return changeModels(CoreModelCommands::Change::setDefault, model.modelId);
}

QCoro::Task<> DashboardViewModel::setImageModel(ModelInfo model)
{
    return changeModels(CoreModelCommands::Change::setImage, model.modelId);
}

QCoro::Task<> DashboardViewModel::addFallback(ModelInfo model)
{
    return changeModels(CoreModelCommands::Change::addFallback, model.modelId);
}

QCoro::Task<> DashboardViewModel::removeFallback(QString modelId)
{
    return changeModels(CoreModelCommands::Change::removeFallback, modelId);
}

QCoro::Task<> DashboardViewModel::addImageFallback(ModelInfo model)
{
    return changeModels(CoreModelCommands::Change::addImageFallback, model.modelId);
}

QCoro::Task<> DashboardViewModel::removeImageFallback(QString modelId)
{
    return changeModels(CoreModelCommands::Change::removeImageFallback, modelId);
}

// Runs one model command, reports its outcome in a toast and reloads the model lists. The busy
// mark stays up until the reload ends, so the window is not shown as idle with the old lists.
QCoro::Task<> DashboardViewModel::changeModels(CoreModelCommands::Change change, QString modelId)
{
    QPointer<DashboardViewModel> self(this);
    setIsPerformingAction(true);
    ShellResult result;
    // Without a service the result keeps its default value and goes through the same failure test
    // as a command's result.
    if (QPointer<OrvaneService> service = m_orvaneService) {
        auto task = service->runCommandDetailed(CoreModelCommands::commandLine(change, modelId),
                                                CoreModelCommands::timeoutSeconds);
        result = co_await task;
        // The notices and the reload below use the dashboard, which may have been destroyed while
        // the command ran.
        if (!self)
            co_return;
    }
    // A command that never ran, timed out or exited non-zero failed too.
    if (CoreModelCommands::changeFailed(result.output, result.succeeded()))
        showErrorMessage(I18n::format(CoreModelCommands::failureNoticeKey(change), std::nullopt,
                                      {result.output.value_or(QString())}));
    else
        showSuccessMessage(I18n::format(CoreModelCommands::successNoticeKey(change), std::nullopt, {modelId}));
    // Reloaded after a failure as well, so the lists come from the core's own answer rather than
    // from what the change was meant to do.
    auto reload = loadModels();
    co_await reload;
    if (!self)
        co_return;
    setIsPerformingAction(false);
}

// From here on the form's edited values replace the stored settings in the readers at the end of
// this file, so the pick lists are worked out again at once.
void DashboardViewModel::setProviderSettingsForm(ProviderSettingsForm *form)
{
    m_providerSettingsForm = form;
    refreshAvailableModelsForCurrentProvider();
}

// Rebuilds the pick lists from local sources alone, without running a command, so the result is in
// place when the call returns. loadModelsForSettings does the same with the core's list merged in.
void DashboardViewModel::refreshAvailableModelsForCurrentProvider()
{
    const QList<ProviderModelGroup> groups = localProviderModelGroups();
    QList<ModelOption> options = ModelChoices::flattenModelGroups(groups);
    // When the groups hold no model, the flat list of the active provider stands in; the groups
    // are still published as they are.
    if (options.isEmpty())
        options = localModelOptionsForActiveProvider();
    m_modelSettingsViewModel->setAvailableModels(groups, options);
    ensureActiveComposerModel();
}

// Its sequence is separate from that of loadModels, so the two kinds of load do not cancel each
// other.
QCoro::Task<> DashboardViewModel::loadModelsForSettings()
{
    QPointer<DashboardViewModel> self(this);
    const quint64 sequence = ++m_modelsForSettingsSequence;
    // The key and both local lists are taken before the wait, so they describe one moment and
    // agree with each other even if the form is edited while the command runs.
    const QString activeKey = activeModelProviderKey();
    const QList<ProviderModelGroup> localGroups = localProviderModelGroups();
    const QList<ModelOption> localOptions = localModelOptionsForActiveProvider();

    auto read = readModelCommand(m_orvaneService, runtimeModelListCommand);
    const std::optional<QString> output = co_await read;
    // An overtaken load stops here and leaves the lists to the newer one, whose local values are
    // more recent.
    if (!self || sequence != m_modelsForSettingsSequence)
        co_return;
    const QList<ModelOption> runtime = SubAgentsViewModel::parseModelList(output);

    const QList<ProviderModelGroup> groups = ModelChoices::mergeModelGroups(localGroups, runtime);
    QList<ModelOption> options = ModelChoices::flattenModelGroups(groups);
    // The fallback merges the local options with only those runtime models that belong to the
    // active provider. The last argument is false for the hosted provider and true for any other.
    if (options.isEmpty())
        options = ModelChoices::mergeModelOptions(localOptions, ModelChoices::modelsForActiveProvider(runtime, activeKey),
                                                  activeKey != ModelChoices::hostedKey);
    m_modelSettingsViewModel->setAvailableModels(groups, options);
    ensureActiveComposerModel();
}

// Called after the overview or the pick lists change, since the choice rests on both as well as on
// the current model. When no choice comes back, the composer keeps the model it has.
void DashboardViewModel::ensureActiveComposerModel()
{
    const std::optional<QString> choice = ModelChoices::composerDefaultChoice(
        activeComposerModel(), m_modelSettingsViewModel->modelOverview().defaultModel,
        m_modelSettingsViewModel->availableModelGroups(), m_modelSettingsViewModel->availableModelsForSettings());
    if (choice)
        setActiveComposerModel(*choice);
}

// The selected agent's model is one of three inputs, beside the service source and the provider
// key. It stays unset when the selected id is not among the available agents, for example while
// the list is empty.
QString DashboardViewModel::activeModelProviderKey() const
{
    std::optional<QString> selectedAgentModel;
    const SessionNavigationState *navigation = sessionState();
    for (const AgentOption &agent : navigation->availableAgents()) {
        if (agent.id == navigation->selectedAgentId()) {
            selectedAgentModel = agent.model;
            break;
        }
    }
    return ModelChoices::activeModelProviderKey(formActiveServiceSource(), formSelectedProviderKey(), selectedAgentModel);
}

QList<ProviderModelGroup> DashboardViewModel::localProviderModelGroups() const
{
    ModelChoices::LocalInputs inputs;
    inputs.sources = m_settings->loadConfiguredProviderModelSources();
    inputs.activeKey = activeModelProviderKey();
    inputs.editedConfiguredModels = formConfiguredModels();
    inputs.hostedPresetModels = hostedPresetModels();
    // Without a membership manager no filter is set. With one, the filter holds a guarded pointer
    // and tests it again on each call, because the manager may be gone by then; the models then
    // pass through unchanged.
    if (QPointer<MembershipManager> membership = membershipManager()) {
        inputs.membershipFilter = [membership](const QList<PresetModel> &models) {
            return membership ? membership->filterAllowedQuorvexModels(models) : models;
        };
    }
    return ModelChoices::localProviderModelGroups(inputs);
}

// Flat counterpart of localProviderModelGroups, limited to the active provider, for when the
// groups yield no options.
QList<ModelOption> DashboardViewModel::localModelOptionsForActiveProvider() const
{
    return ModelChoices::localModelOptionsForActiveProvider(activeModelProviderKey(), formConfiguredModels(),
                                                            hostedPresetModels());
}

// No value means there is no hosted preset, which callers can tell apart from a preset with an
// empty model list.
std::optional<QList<PresetModel>> DashboardViewModel::hostedPresetModels() const
{
    if (const std::optional<ProviderPreset> preset = m_presetManager->findProvider(ModelChoices::hostedKey))
        return preset->models;
    return std::nullopt;
}

// Until the app hands the form over, it would hold the stored settings.
QString DashboardViewModel::formActiveServiceSource() const
{
    return m_providerSettingsForm ? m_providerSettingsForm->editedActiveServiceSource()
                                  : m_settings->settings().activeServiceSource;
}

// Follows the same switch between form and stored settings as its two neighbours. The three must
// change together, or a provider key from the form could meet models from the stored settings.
QString DashboardViewModel::formSelectedProviderKey() const
{
    return m_providerSettingsForm ? m_providerSettingsForm->editedSelectedProviderKey()
                                  : m_settings->settings().selectedProviderKey;
}

QList<PresetModel> DashboardViewModel::formConfiguredModels() const
{
    return m_providerSettingsForm ? m_providerSettingsForm->editedConfiguredModels()
                                  : m_settings->settings().configuredModels;
}
