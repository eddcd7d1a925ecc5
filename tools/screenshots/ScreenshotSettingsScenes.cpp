/*
 * Brings the settings window to one page at a time and holds it there until that page has the data
 * it is to be captured with. Each scene is a coroutine on the stage: it reaches the dashboard,
 * opens its page, waits for a condition in the window or a view model, and hands back the first
 * failed Result instead of going on. Data goes in at the point where the app will keep it: billing
 * keys before the dashboard is reached, custom providers before their page opens, the model list
 * after the app's own loading has ended. The registered scenes share three coroutines, and an enum
 * value picks the page or sheet.
 */
#include "ScreenshotSettingsScenes.h"

#include "ScreenshotDashboardScenes.h"
#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Core/Auth/AccountManagers.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Pages/SettingsPageSection.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>

namespace ScreenshotSettingsScenes {

using Result = ScreenshotStage::Result;

namespace {

// The budget, its duration and the rate limit are QJsonValue so that a key can go without them: a
// default QJsonValue() is null and stays in the object as a JSON null, where a number would read
// as a limit of its own. The alias fills both name fields.
QJsonObject billingKey(const QString &id, const QString &alias, double spend, const QJsonValue &maxBudget,
                       const QJsonValue &duration, const QJsonValue &rpm, const QString &created)
{
    // The id becomes part of the key text, so the four keys differ. QString::arg reads up to two
    // digits after the percent sign, so the character following %1 has to stay a non-digit.
    return {{QStringLiteral("key_id"), id},
            {QStringLiteral("key_name"), alias},
            {QStringLiteral("key_alias"), alias},
            {QStringLiteral("key"), QStringLiteral("sk-qvx-%1a41c9e07d2f5b83e6190c4d7f2a5b8e1").arg(id)},
            {QStringLiteral("models"), QJsonArray{QStringLiteral("deepseek-v4-pro"), QStringLiteral("qwen3.6-plus")}},
            {QStringLiteral("status"), 1},
            {QStringLiteral("spend"), spend},
            {QStringLiteral("max_budget"), maxBudget},
            {QStringLiteral("budget_duration"), duration},
            {QStringLiteral("rpm_limit"), rpm},
            {QStringLiteral("created_at"), created}};
}

// Four keys: within budget, near it, over it and without one.
QCoro::Task<Result> showBillingPage(ScreenshotStage &stage)
{
    // Spend against budget gives the four cases: 12.34 of 50 is about 25%, 41.5 of 50 is 83%, 63.2
    // of 60 is about 105%, and the last key has a null budget. The wait below expects exactly this
    // many keys, so adding or dropping one means changing the 4 there too.
    const QJsonArray keys{
        billingKey(QStringLiteral("main"), QStringLiteral("Main key"), 12.34, 50, QStringLiteral("30d"), 60,
                   QStringLiteral("2026-01-01T00:00:00Z")),
        billingKey(QStringLiteral("ci"), QStringLiteral("CI pipeline"), 41.5, 50, QStringLiteral("7d"), 120,
                   QStringLiteral("2026-05-12T08:00:00Z")),
        billingKey(QStringLiteral("lab"), QStringLiteral("Research lab"), 63.2, 60, QJsonValue(), 30,
                   QStringLiteral("2026-09-03T15:20:00Z")),
        billingKey(QStringLiteral("box"), QStringLiteral("Sandbox"), 3.1, QJsonValue(), QJsonValue(), QJsonValue(),
                   QStringLiteral("2026-11-20T10:00:00Z")),
    };
    // The keys are handed over before the dashboard is reached, so that what the app loads on its
    // way there can already include them.
    auto configuring = stage.configureHostedService({{QStringLiteral("keys"), keys}});
    const Result configured = co_await std::move(configuring);
    if (!configured)
        co_return configured;
    const Result dashboardShown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    dashboard->selectTab(DashboardTab::Billing);
    MembershipManager *membership = parts.accounts->membership();
    // Both halves are needed: the count shows that these keys have arrived, and the loading flag
    // that the billing request is over. A null membership counts as not ready and the wait goes
    // on.
    auto waiting = stage.waitUntil(
        [membership] { return membership && membership->keysBilling().size() == 4 && !membership->isBillingLoading(); },
        QStringLiteral("the billing records to load"));
    co_return co_await std::move(waiting);
}

// Describes a text-only model with the same output limit for each caller. The name may be empty,
// as one of the callers below leaves it, which shows a model known only by its id.
PresetModel screenshotModel(const QString &id, const QString &name, qint64 contextWindow)
{
    PresetModel model;
    model.id = id;
    model.name = name;
    model.input = {QStringLiteral("text")};
    model.contextWindow = contextWindow;
    model.maxTokens = 8192;
    return model;
}

// How far showProviderSettings goes: Page stops once the cards are open, and the other two go on
// to open a sheet over that same state.
enum class ProviderScene { Page, AddProviderSheet, AddModelSheet };

// The providers page: the hosted card open with its models, a configured
// custom provider expanded with its editor, and one that needs setup; or
// one of its sheets open over it.
QCoro::Task<Result> showProviderSettings(ScreenshotStage &stage, ProviderScene scene)
{
    const Result dashboardShown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    // The form holds the custom provider registry that is filled below, and its persisting flag is
    // read again once the cards are opened.
    ProviderSettingsForm *form = stage.app()->services()->dashboardPages()->settingsForm();
    MembershipManager *membership = stage.app()->services()->dashboardWindow().accounts->membership();
    // The membership record and at least one API key must both be there before the page opens,
    // since the hosted card belongs to the signed-in account.
    auto synced = stage.waitUntil([membership] { return membership && membership->membership() && !membership->apiKeys().isEmpty(); },
                                  QStringLiteral("the membership to sync"));
    const Result membershipShown = co_await std::move(synced);
    if (!membershipShown)
        co_return membershipShown;

    // The complete provider: address, key and three models, the last without a display name. Its
    // id is used again below, to activate the card and within the object name of its details, so
    // the three places must agree.
    form->upsertCustomProvider({QStringLiteral("deepseek"), QStringLiteral("https://api.deepseek.com/v1"),
                                QStringLiteral("sk-ds-4f1c9e07d2f5b83e"), QStringLiteral("openai-completions"),
                                {screenshotModel(QStringLiteral("deepseek-chat"), QStringLiteral("DeepSeek Chat"), 128000),
                                 screenshotModel(QStringLiteral("deepseek-reasoner"), QStringLiteral("DeepSeek Reasoner"), 128000),
                                 screenshotModel(QStringLiteral("deepseek-coder"), QString(), 64000)}});
    // The provider that needs setup: it has an address, but neither a key nor a model.
    form->upsertCustomProvider({QStringLiteral("192-168-1-10"), QStringLiteral("http://192.168.1.10:8080/v1"), QString(),
                                QStringLiteral("openai-completions"), {}});
    // One write covers both providers. It is awaited before the page opens, and a false result
    // ends the scene, so the page is not captured over a registry that failed to save.
    auto persisting = form->persistCustomProviderRegistry(false);
    if (!co_await std::move(persisting))
        co_return std::unexpected(QStringLiteral("the custom providers could not be written"));

    // The page in the settings window, under its title and beside the page list.
    stage.app()->services()->dashboardWindow().windowState->openSettingsSection(SettingsPageSection::Provider);
    // The pointer clears itself if the window is destroyed while the coroutine is suspended, and
    // the condition below tests it on each check before reaching for the content item.
    QPointer<QQuickWindow> window = stage.window();
    auto built = stage.waitUntil(
        [window] {
            // The page itself must be shown, while the custom list only has to exist.
            return window && ScreenshotStage::isShown(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("configTabView")))
                   && ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("customProviderListSection"));
        },
        QStringLiteral("the providers page to show"));
    const Result pageShown = co_await std::move(built);
    if (!pageShown)
        co_return pageShown;
    // The later lookups start from this item, so they find only what belongs to the providers
    // page.
    QQuickItem *pageItem = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("configTabView"));
    QObject *hostedCard = ScreenshotStage::itemNamed(pageItem, QStringLiteral("quorvexServiceSection"));
    QObject *customList = ScreenshotStage::itemNamed(pageItem, QStringLiteral("customProviderListSection"));
    // The wait above covered the custom list but not the hosted card, so a missing card is first
    // noticed here and reported as an error.
    if (!hostedCard || !customList)
        co_return std::unexpected(QStringLiteral("the providers page has no hosted card or custom list"));
    // These functions and properties are reached by name, which the compiler can't check: a rename
    // in QML has to be repeated here. setProperty with a name the item doesn't declare would only
    // create a dynamic property that no binding reads.
    QMetaObject::invokeMethod(hostedCard, "toggleOfficialProviderExpansion");
    hostedCard->setProperty("areModelsExpanded", true);
    // The list keeps its open card in a separate state object, so the card is activated there, by
    // provider id, and not on the list item.
    QObject *listState = customList->property("listState").value<QObject *>();
    QMetaObject::invokeMethod(listState, "activateProviderCard", Q_ARG(QString, QStringLiteral("deepseek")));
    // The details item appears only when the card is expanded, and the form must have finished
    // saving, so the capture doesn't fall in the middle of a write.
    auto waiting = stage.waitUntil(
        [pageItem, form] {
            return ScreenshotStage::itemNamed(pageItem, QStringLiteral("customProviderDetails_deepseek"))
                   && !form->isPersistingProviderConfiguration();
        },
        QStringLiteral("the provider cards to open"));
    const Result opened = co_await std::move(waiting);
    // One return serves two cases: a failed wait passes its error on, and the plain page scene
    // ends here with success.
    if (!opened || scene == ProviderScene::Page)
        co_return opened;
    // A Qt Quick popup is not an Item, so it is looked up with findChild, through QObject
    // parentage. The add provider sheet hangs under the list, the add model sheet under the
    // details of the provider opened above; the wait has just seen those details, which is what
    // allows the chained call.
    QObject *popup = scene == ProviderScene::AddProviderSheet
                         ? customList->findChild<QObject *>(QStringLiteral("addCustomProviderSheet"))
                         : ScreenshotStage::itemNamed(pageItem, QStringLiteral("customProviderDetails_deepseek"))
                               ->findChild<QObject *>(QStringLiteral("addProviderModelSheet"));
    if (!popup)
        co_return std::unexpected(QStringLiteral("the providers page has no such sheet"));
    QMetaObject::invokeMethod(popup, "open");
    // Qt Quick Controls sets a popup's "opened" only when its enter transition has ended, whereas
    // "visible" is already true during it. Waiting for this one keeps a half-faded sheet out of
    // the picture.
    auto shown = stage.waitUntil([popup] { return popup->property("opened").toBool(); },
                                 QStringLiteral("the sheet to open"));
    co_return co_await std::move(shown);
}

// The four flags are positional and easy to swap: true, false, false, true makes a default model
// without images, not local and authenticated. The context length is ready-made text such as
// "200k", not a number.
ModelInfo fixtureModel(const QString &id, const QString &input, const QString &context, bool isDefault, bool image,
                       bool local, bool authenticated)
{
    ModelInfo model;
    model.modelId = id;
    model.input = input;
    model.contextLength = context;
    model.isDefault = isDefault;
    model.supportsImage = image;
    model.local = local;
    model.authenticated = authenticated;
    return model;
}

// The core's answer replaced by a fuller one: a default, an image model, both
// fallback chains and a local model.
void seedModelsPage(ModelSettingsViewModel &models)
{
    // Each fallback chain is given twice, as comma-joined text in the overview and as a list of
    // ids further down. The page receives both, so a change to one has to be made in the other.
    ModelOverview overview;
    overview.defaultModel = QStringLiteral("quorvex/glm-5");
    overview.imageModel = QStringLiteral("openrouter/openai/gpt-5");
    overview.fallbacks = QStringLiteral("quorvex/kimi-k2, openrouter/anthropic/claude-sonnet-4.5");
    overview.imageFallbacks = QStringLiteral("openrouter/google/gemini-2.5-pro");
    models.setModelOverview(overview);
    models.setFallbackModels({QStringLiteral("quorvex/kimi-k2"), QStringLiteral("openrouter/anthropic/claude-sonnet-4.5")});
    models.setImageFallbackModels({QStringLiteral("openrouter/google/gemini-2.5-pro")});
    // The rows use the same ids as the overview and the chains, so each model named there has a
    // row. The last one is the local model and the only one not authenticated.
    models.setModels({
        fixtureModel(QStringLiteral("quorvex/glm-5"), QStringLiteral("text"), QStringLiteral("200k"), true, false, false, true),
        fixtureModel(QStringLiteral("quorvex/kimi-k2"), QStringLiteral("text"), QStringLiteral("128k"), false, false, false, true),
        fixtureModel(QStringLiteral("openrouter/openai/gpt-5"), QStringLiteral("text+image"), QStringLiteral("400k"), false,
                     true, false, true),
        fixtureModel(QStringLiteral("openrouter/anthropic/claude-sonnet-4.5"), QStringLiteral("text+image"),
                     QStringLiteral("200k"), false, true, false, true),
        fixtureModel(QStringLiteral("openrouter/google/gemini-2.5-pro"), QStringLiteral("text+image"),
                     QStringLiteral("1M"), false, true, false, true),
        fixtureModel(QStringLiteral("ollama/qwen3:8b"), QStringLiteral("text"), QStringLiteral("32k"), false, false, true,
                     false),
    });
}

// The window in its settings presentation on one page, with that page's data in place.
QCoro::Task<Result> showSettingsPage(ScreenshotStage &stage, SettingsPageSection section)
{
    const Result shown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!shown)
        co_return shown;
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    // The gateway form shows stored settings, so they are read from the file before its section
    // opens.
    if (section == SettingsPageSection::Gateway)
        stage.app()->services()->settingsManager()->loadFromFile();
    parts.windowState->openSettingsSection(section);
    QQuickWindow *window = stage.window();
    MembershipManager *membership = parts.accounts->membership();
    ModelSettingsViewModel *models = parts.models->state();
    // What counts as settled depends on the page. All of them need the tab view shown; the profile
    // also needs the membership, and the models page needs its loading to end. Preferences,
    // persona and gateway are ready as soon as they show.
    auto settled = stage.waitUntil(
        [window, section, membership, models] {
            if (!ScreenshotStage::isShown(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("configTabView"))))
                return false;
            if (section == SettingsPageSection::Profile)
                return membership && membership->membership().has_value();
            if (section == SettingsPageSection::Models)
                return !models->isLoadingModels();
            return true;
        },
        QStringLiteral("the settings page to show"));
    const Result ready = co_await std::move(settled);
    // The edits come after the page has settled and go only to the form; nothing here saves them.
    if (ready && section == SettingsPageSection::Gateway) {
        // As typed into the form: a token, and a provider that lets Save run.
        ProviderSettingsForm *form = stage.app()->services()->dashboardPages()->settingsForm();
        form->setEditedAuthToken(QStringLiteral("qvx-gateway-7f3a9c2e"));
        form->setEditedModelBaseUrl(QStringLiteral("https://openrouter.ai/api/v1"));
    }
    if (!ready || section != SettingsPageSection::Models)
        co_return ready;
    // Seeding has to follow the wait above: an answer still on its way from the core would replace
    // these models when it came.
    seedModelsPage(*models);
    // The view builds its tags some time after the lists are set, so the scene ends only when the
    // first tag exists.
    auto drawn = stage.waitUntil([window] { return ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("fallbackTag")) != nullptr; },
                                 QStringLiteral("the fallback tags"));
    co_return co_await std::move(drawn);
}

} // namespace

// The scenes are told apart only by the arguments their lambdas pass on, so a further settings
// page needs an enum value here and, if it loads data, its own condition in showSettingsPage.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("settings-profile"), QStringLiteral("Settings: the profile page, signed in with a plan"),
                 [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Profile); });
    registry.add(QStringLiteral("settings-preferences"), QStringLiteral("Settings: language, appearance with its preview, accent"),
                 [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Preferences); });
    registry.add(QStringLiteral("settings-persona"), QStringLiteral("Settings: the persona page, each agent with its workspace files"),
                 [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Persona); });
    registry.add(QStringLiteral("settings-gateway"), QStringLiteral("Settings: the gateway form, save buttons and the Advanced card"),
                 [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Gateway); });
    registry.add(QStringLiteral("settings-gateway-blocked"),
                 QStringLiteral("Settings: the gateway form with Save blocked, and the line saying what it lacks"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     // Starts from the finished gateway scene, so the token typed there stays in
                     // the form and the base URL is what Save lacks.
                     const Result shown = co_await showSettingsPage(stage, SettingsPageSection::Gateway);
                     if (shown) {
                         // A custom provider chosen without its base URL.
                         ProviderSettingsForm *form = stage.app()->services()->dashboardPages()->settingsForm();
                         // The order matters to the result: showSettingsPage has filled in a base
                         // URL, and it must be emptied after that for the form to be blocked.
                         form->setEditedActiveServiceSource(QStringLiteral("custom"));
                         form->setEditedModelBaseUrl(QString());
                     }
                     co_return shown;
                 });
    registry.add(QStringLiteral("models"), QStringLiteral("Settings: the models page with the overview, fallback tags and model rows"),
                 [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Models); });
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame.
    // These capture nothing and take the stage as a parameter, so a suspended scene doesn't depend
    // on the lambda object living on.
    registry.add(QStringLiteral("billing"), QStringLiteral("Billing page: plan and four keys within, near, over and without a budget"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showBillingPage(stage); });
    registry.add(QStringLiteral("settings-providers"),
                 QStringLiteral("Providers page: the hosted card with its models, a custom provider open, one needing setup"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     co_return co_await showProviderSettings(stage, ProviderScene::Page);
                 });
    // Runs the whole page scene first, so the sheet lies over the same open cards as in the
    // picture without it.
    registry.add(QStringLiteral("settings-providers-add"), QStringLiteral("Providers page: the add custom provider sheet"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     co_return co_await showProviderSettings(stage, ProviderScene::AddProviderSheet);
                 });
    registry.add(QStringLiteral("settings-providers-add-model"), QStringLiteral("Providers page: the add model sheet of a custom provider"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     co_return co_await showProviderSettings(stage, ProviderScene::AddModelSheet);
                 });
}

} // namespace ScreenshotSettingsScenes
