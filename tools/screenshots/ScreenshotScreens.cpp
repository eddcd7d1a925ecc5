#include "ScreenshotScreens.h"

#include "App/AppServices.h"
#include "ScreenshotAgentScenes.h"
#include "ScreenshotBudgetScenes.h"
#include "ScreenshotChannelScenes.h"
#include "ScreenshotCollabScenes.h"
#include "ScreenshotCronScenes.h"
#include "ScreenshotDashboardScenes.h"
#include "ScreenshotFileEditorScenes.h"
#include "ScreenshotHelpScenes.h"
#include "ScreenshotInstallationScenes.h"
#include "ScreenshotKeyboardScenes.h"
#include "ScreenshotInspectorScenes.h"
#include "ScreenshotPluginScenes.h"
#include "ScreenshotSkillScenes.h"
#include "ScreenshotStatusScenes.h"
#include "ScreenshotWorkspaceTreeScenes.h"
#include "Core/Auth/AccountApi.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Update/AppUpdater.h"
#include "Core/Update/LocaleAwareFeedDelegate.h"
#include "Core/Update/UpdaterController.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/Terminal/ShellTerminalView.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Pages/SettingsPageSection.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Platform/HomeDirectory.h"
#include "Features/Settings/Services/CoreModelTable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPainter>
#include <QQuickItem>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

using Result = ScreenshotStage::Result;
using UninstallOutcome = ScreenshotStage::UninstallOutcome;
using Scene = ScreenshotDashboardScenes::Scene;

namespace {

// Shared by the three uninstall screens, which differ only in the outcome they ask the stage for.
// The stage is held by reference across the awaits, so it must outlive the task; this goes for
// each coroutine here.
QCoro::Task<Result> uninstallFromReadyScreen(ScreenshotStage &stage, UninstallOutcome outcome)
{
    // The argument true asks for the initial screen with a core present, since without one there
    // would be nothing to uninstall.
    const Result ready = co_await stage.reachInitialScreen(true);
    if (!ready)
        co_return ready;
    co_return co_await stage.uninstallFromInitialScreen(outcome);
}

// Lists is the plain sidebar; for each of the other three, presentSidebar() invokes one action on
// the same sidebar to open a card or the search.
enum class SidebarScene { Lists, Rename, Search, CreateAgent };

// Builds a chat in memory only; the caller decides whether it is saved. Each call makes a new id,
// so two calls with the same title give two different chats, and later lookups have to go by
// title.
ChatSession sidebarChat(const QString &agentId, const QString &title, qint64 minutesAgo, bool pinned = false)
{
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = agentId;
    chat.title = title;
    // The age is counted back from now, so the chats fall under the same relative dates whenever
    // the run takes place. For 26 * 60 minutes the chat was last changed 26 hours ago.
    chat.updatedAt = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    chat.createdAt = chat.updatedAt;
    chat.isPinned = pinned;
    // The number of messages follows from the age, which varies it without random values: 42
    // minutes gives 2 + 0 = 2 messages, 8 minutes gives 2 + 1 = 3, and 180 minutes gives 2 + 5 =
    // 7. There are at least two.
    for (qint64 i = 0; i < 2 + minutesAgo % 7; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        // Even positions are the user's and odd ones the assistant's, so a chat opens with the
        // user. The text of each message is the title, which leaves the messages of an untitled
        // chat empty.
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = title;
        chat.messages.append(message);
    }
    return chat;
}

// Agents with pinned and dated chats, so that every kind of row shows.
QString seedSidebar(DashboardViewModel &dashboard)
{
    // The agents are set before the chats are stored, and their ids are the ones the chats below
    // name: main, writer and researcher. A chat for an id outside this list would have no agent in
    // the sidebar to stand under.
    dashboard.sessionState()->setAvailableAgents({
        {QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}},
        {QStringLiteral("writer"), QStringLiteral("Writer"), {}, {}, {}, {}},
        {QStringLiteral("researcher"), QStringLiteral("Researcher"), {}, {}, {}, {}},
    });
    // Six chats for main, two for writer and one for researcher. They run from just now to twelve
    // days old, two are pinned, one has no title and one title is long. Rename and the selected
    // chat depend on the titles "Weekly report draft" and "Q3 planning notes", so those two must
    // stay unique here.
    const QList<ChatSession> chats{
        sidebarChat(QStringLiteral("main"), QStringLiteral("Q3 planning notes"), 0),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Release checklist"), 42, true),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Gateway restart loop"), 3 * 60),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Weekly report draft"), 26 * 60),
        sidebarChat(QStringLiteral("main"), {}, 3 * 24 * 60),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Trip itinerary for the spring offsite in Hangzhou"), 12 * 24 * 60),
        sidebarChat(QStringLiteral("writer"), QStringLiteral("Blog post: local agents"), 8, true),
        sidebarChat(QStringLiteral("writer"), QStringLiteral("Newsletter intro"), 5 * 24 * 60),
        sidebarChat(QStringLiteral("researcher"), QStringLiteral("Paper summary"), 2 * 24 * 60),
    };
    // Every screen starts with no stored chats; a screen that seeds twice keeps the first.
    if (dashboard.chatSessionStore()->index().isEmpty()) {
        // These chats are stored only into an empty store. On a second call the list above was
        // built with new ids that are then dropped, which is why the code below takes the ids from
        // the store's index and not from the list.
        for (const ChatSession &chat : chats)
            dashboard.chatSessionStore()->saveSession(chat);
    }
    // Saving may still be under way when saveSession() returns; the index is read after the
    // pending writes are done.
    dashboard.chatSessionStore()->waitForPendingWrites();
    const QList<ChatSessionMetadata> index = dashboard.chatSessionStore()->index();
    // Finds a stored chat's id by its exact title. A title that is not in the index gives a null
    // id and no error, so a store that was filled by something else makes both lookups below come
    // back null.
    const auto titled = [&](const QString &title) {
        const auto found = std::find_if(index.cbegin(), index.cend(), [&](const ChatSessionMetadata &entry) { return entry.title == title; });
        return found == index.cend() ? QUuid() : found->id;
    };
    // The chat of age zero becomes the open one, and the chat tab is selected after it, so the
    // sidebar has a selected row to show.
    dashboard.sessions()->switchSession(titled(QStringLiteral("Q3 planning notes")), QStringLiteral("main"));
    dashboard.selectTab(DashboardTab::Chat);
    // The id of the chat to rename goes out as upper-case text without braces, the form in which
    // presentSidebar() passes it on to the sidebar's rename action.
    return titled(QStringLiteral("Weekly report draft")).toString(QUuid::WithoutBraces).toUpper();
}

// Signed in with a core installed and the dashboard shown as a new user finds it.
QCoro::Task<Result> reachDashboard(ScreenshotStage &stage)
{
    // The core goes in before the sign-in, so the app finds it when it decides what to show.
    // Signing in first could lead to the initial screen without a core and not to the dashboard.
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    // The task of the last step is the result of the whole helper: its error text, if there is
    // one, reaches the caller as it is.
    auto showing = stage.signInToDashboard();
    co_return co_await std::move(showing);
}

// The sidebar alone over the dashboard already shown.
QCoro::Task<Result> presentSidebar(ScreenshotStage &stage, SidebarScene scene)
{
    // The caller must already have brought the app to the dashboard. showSidebar() does so right
    // before, and showSidebarProjects() does so and then adds its projects.
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    // Seeding here is a repeat when showSidebarProjects() has done it already. The chats are then
    // kept as stored, but the agents, the open chat and the chat tab are set once more.
    const QString renamedId = seedSidebar(*dashboard);
    // The sheet has a fixed width of 280 and takes its height from its parent. Until it has a
    // parent its height is 0, and the wait at the end relies on that.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.Features.Dashboard\n"
                                                         "SidebarView { width: 280; height: parent ? parent.height : 0 }\n"),
                                       {{QStringLiteral("dashboard"), QVariant::fromValue(dashboard)},
                                        {QStringLiteral("appUpdater"), QVariant::fromValue(stage.app()->appUpdater())}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    // The sidebar offers its commands through an object in its "actions" property. Going through
    // it opens the cards by the sidebar's own path and needs no simulated clicks.
    QObject *actions = (*sheet)->property("actions").value<QObject *>();
    // The rename card needs the chat's id and its present title. The title is spelled out again
    // here and has to match the one seedSidebar() stored for that id.
    if (scene == SidebarScene::Rename)
        QMetaObject::invokeMethod(actions, "requestRenameSession", Q_ARG(QString, renamedId),
                                  Q_ARG(QString, QStringLiteral("Weekly report draft")));
    if (scene == SidebarScene::Search)
        QMetaObject::invokeMethod(actions, "openGlobalSessionSearch");
    if (scene == SidebarScene::CreateAgent)
        QMetaObject::invokeMethod(actions, "requestCreateAgent");
    QQuickItem *sheetItem = *sheet;
    // A height above zero shows that the sheet has been given its parent and laid out. The check
    // looks at the sidebar itself and not at a card opened over it.
    auto waiting = stage.waitUntil([sheetItem] { return sheetItem->height() > 0; },
                                       QStringLiteral("the sidebar to be laid out"));
    co_return co_await std::move(waiting);
}

// The full path for the screens that need nothing but the seeded sidebar: the dashboard first,
// then the sheet. showSidebarProjects() calls presentSidebar() directly, because its fixtures have
// to go in between the two.
QCoro::Task<Result> showSidebar(ScreenshotStage &stage, SidebarScene scene)
{
    const Result dashboardShown = co_await reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    co_return co_await presentSidebar(stage, scene);
}

// Makes one key record in the form the hosted service returns. The budget, its duration and the
// rate limit are JSON values and not plain numbers, so that a caller can pass null for a key that
// has no such limit.
QJsonObject billingKey(const QString &id, const QString &alias, double spend, const QJsonValue &maxBudget,
                       const QJsonValue &duration, const QJsonValue &rpm, const QString &created)
{
    // The alias fills both name fields. In the key text the id replaces the %1 marker; the marker
    // must be followed by something other than a digit, because QString::arg reads up to two
    // digits and would take %14 for another marker.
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
    // of 60 is about 105%, and the last key has a null budget, so no share can be worked out for
    // it.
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
    auto configuring = stage.configureHostedService({{QStringLiteral("keys"), keys}});
    const Result configured = co_await std::move(configuring);
    if (!configured)
        co_return configured;
    const Result dashboardShown = co_await reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    dashboard->selectTab(DashboardTab::Billing);
    MembershipManager *membership = dashboard->membershipManager();
    // The count of 4 must follow the number of keys above. It also tells these records from others
    // loaded before, and the loading flag makes sure that a refresh is not still running when the
    // picture is taken.
    auto waiting = stage.waitUntil(
        [membership] { return membership && membership->keysBilling().size() == 4 && !membership->isBillingLoading(); },
        QStringLiteral("the billing records to load"));
    co_return co_await std::move(waiting);
}

// A text-only model with a fixed output limit of 8192 tokens; only the id, the name and the
// context window vary. The name may be empty, as it is for one of the models of the deepseek
// provider.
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

// Page stops once the provider cards are open. Each of the two sheets goes through that state as
// well and is then opened over it.
enum class ProviderScene { Page, AddProviderSheet, AddModelSheet };

// The providers page: the hosted card open with its models, a configured
// custom provider expanded with its editor, and one that needs setup; or
// one of its sheets open over it.
QCoro::Task<Result> showProviderSettings(ScreenshotStage &stage, ProviderScene scene)
{
    // The form, the membership and the settings window all belong to the signed-in dashboard, so
    // it has to be reached before any of them is used.
    const Result dashboardShown = co_await reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    ProviderSettingsForm *form = stage.app()->services()->dashboardPages()->settingsForm();
    MembershipManager *membership = stage.app()->services()->dashboardViewModel()->membershipManager();
    // The account's membership and at least one of its keys must have arrived before the form is
    // edited. The hosted card shows this account, and waiting here keeps its sync from landing in
    // the middle of the edits.
    auto synced = stage.waitUntil([membership] { return membership && membership->membership() && !membership->apiKeys().isEmpty(); },
                                  QStringLiteral("the membership to sync"));
    const Result membershipShown = co_await std::move(synced);
    if (!membershipShown)
        co_return membershipShown;

    // The fields go by position: id, base address, key, kind of API, models. The id "deepseek"
    // comes back twice below, in the card that is activated and in the name of its details item,
    // so the three must change together.
    form->upsertCustomProvider({QStringLiteral("deepseek"), QStringLiteral("https://api.deepseek.com/v1"),
                                QStringLiteral("sk-ds-4f1c9e07d2f5b83e"), QStringLiteral("openai-completions"),
                                {screenshotModel(QStringLiteral("deepseek-chat"), QStringLiteral("DeepSeek Chat"), 128000),
                                 screenshotModel(QStringLiteral("deepseek-reasoner"), QStringLiteral("DeepSeek Reasoner"), 128000),
                                 screenshotModel(QStringLiteral("deepseek-coder"), QString(), 64000)}});
    // This provider has neither a key nor models, which makes it the one that still needs setup.
    form->upsertCustomProvider({QStringLiteral("192-168-1-10"), QStringLiteral("http://192.168.1.10:8080/v1"), QString(),
                                QStringLiteral("openai-completions"), {}});
    // The providers are written before the page opens, and a false answer ends the scene, so the
    // picture never shows providers that were not stored.
    auto persisting = form->persistCustomProviderRegistry(false);
    if (!co_await std::move(persisting))
        co_return std::unexpected(QStringLiteral("the custom providers could not be written"));

    // The page in the settings window, under its title and beside the page list.
    stage.app()->services()->dashboardViewModel()->windowState()->openSettingsSection(SettingsPageSection::Provider);
    // The window is held through a guarded pointer that turns null if the window goes away; the
    // lambda tests it before it looks for items.
    QPointer<QQuickWindow> window = stage.window();
    // Two things are needed: the settings page shown on screen, and the list of custom providers
    // built inside it. The second can come later than the first, and the code below needs both.
    auto built = stage.waitUntil(
        [window] {
            return window && ScreenshotStage::isShown(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("configTabView")))
                   && ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("customProviderListSection"));
        },
        QStringLiteral("the providers page to show"));
    const Result pageShown = co_await std::move(built);
    if (!pageShown)
        co_return pageShown;
    QQuickItem *pageItem = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("configTabView"));
    QObject *hostedCard = ScreenshotStage::itemNamed(pageItem, QStringLiteral("quorvexServiceSection"));
    QObject *customList = ScreenshotStage::itemNamed(pageItem, QStringLiteral("customProviderListSection"));
    // The wait did not ask for the hosted card, so both items are tested here before their methods
    // and properties are used.
    if (!hostedCard || !customList)
        co_return std::unexpected(QStringLiteral("the providers page has no hosted card or custom list"));
    // This is a toggle and not a setter, so it opens the card only from its folded state. The
    // models in it unfold through a separate property, set next.
    QMetaObject::invokeMethod(hostedCard, "toggleOfficialProviderExpansion");
    hostedCard->setProperty("areModelsExpanded", true);
    // The state object behind the list handles the activation, as a click on the card would. It
    // finds the card by the provider's id.
    QObject *listState = customList->property("listState").value<QObject *>();
    QMetaObject::invokeMethod(listState, "activateProviderCard", Q_ARG(QString, QStringLiteral("deepseek")));
    // The details item exists only once the card is open. The second condition lets a write of the
    // provider configuration finish, so that no saving state gets into the picture.
    auto waiting = stage.waitUntil(
        [pageItem, form] {
            return ScreenshotStage::itemNamed(pageItem, QStringLiteral("customProviderDetails_deepseek"))
                   && !form->isPersistingProviderConfiguration();
        },
        QStringLiteral("the provider cards to open"));
    const Result opened = co_await std::move(waiting);
    // Covers two ends at once: a failed wait returns its error, and the plain page returns the
    // success it already has. Below this line the scene is one of the two sheets.
    if (!opened || scene == ProviderScene::Page)
        co_return opened;
    // Popups in Qt Quick Controls are objects and not items, so a search through the visual tree
    // does not meet them; findChild() walks the object tree. The add-model sheet belongs to the
    // open provider's details, which the wait above has just found.
    QObject *popup = scene == ProviderScene::AddProviderSheet
                         ? customList->findChild<QObject *>(QStringLiteral("addCustomProviderSheet"))
                         : ScreenshotStage::itemNamed(pageItem, QStringLiteral("customProviderDetails_deepseek"))
                               ->findChild<QObject *>(QStringLiteral("addProviderModelSheet"));
    if (!popup)
        co_return std::unexpected(QStringLiteral("the providers page has no such sheet"));
    QMetaObject::invokeMethod(popup, "open");
    // A Qt Quick Controls popup reports "opened" only when its opening transition has finished, so
    // this wait also covers the animation.
    auto shown = stage.waitUntil([popup] { return popup->property("opened").toBool(); },
                                 QStringLiteral("the sheet to open"));
    co_return co_await std::move(shown);
}

// The sidebar's gear row with its shortcut panel open over the stand-in's key.
QCoro::Task<Result> showSettingsShortcutPanel(ScreenshotStage &stage)
{
    const Result dashboardShown = co_await reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    // The row is looked up by its object name in the running window and not on a sheet, because
    // the panel is placed relative to the real sidebar.
    QObject *gearRow = stage.window()->findChild<QObject *>(QStringLiteral("settingsRow"));
    if (!gearRow)
        co_return std::unexpected(QStringLiteral("the sidebar has no settings row"));
    // The panel is placed once, over the row where it is then: give the window its captured size first.
    QPointer<QQuickWindow> window = stage.window();
    // Position and size are requests to the window system, which may carry them out later. That is
    // why the size is awaited below before the row is clicked.
    window->setPosition(0, 0);
    window->resize(1440, 900);
    auto resized = stage.waitUntil([window] { return window && window->size() == QSize(1440, 900); },
                                   QStringLiteral("the window to take 1440×900"));
    const Result sized = co_await std::move(resized);
    if (!sized)
        co_return sized;
    // Emits the row's own clicked signal, so the panel opens through the handler a real click
    // would run.
    QMetaObject::invokeMethod(gearRow, "clicked");
    MembershipManager *membership = stage.app()->services()->dashboardViewModel()->membershipManager();
    // The panel is looked up again on each check, so one that is created only after the click is
    // still found. It also has to wait for the billing records, or it would be pictured without
    // the account's figures.
    auto waiting = stage.waitUntil(
        [window, membership] {
            const QObject *panel = window->findChild<QObject *>(QStringLiteral("settingsShortcutPanel"));
            return panel && panel->property("visible").toBool() && membership && !membership->keysBilling().isEmpty();
        },
        QStringLiteral("the settings shortcut panel to open with the account's billing"));
    co_return co_await std::move(waiting);
}

// Covers the blocks the native view draws. The second numbered list starts at 4, so a view that
// numbered from 1 again would show it, and its item 5 holds a quote. The table sets two columns to
// the left and the third to the right.
const QString markdownNativeSample = QStringLiteral(
    "# Release plan\n\n"
    "The gateway upgrade ships in **two steps**, with ~~one~~ a single restart. See the "
    "[rollout notes](https://example.org/rollout) for details.\n\n"
    "## Steps\n\n"
    "1. Stop the old gateway\n2. Install the new core\n3. Start it again\n\n"
    "Once it answers:\n\n"
    "4. Check `orvane status`\n5. > Keep the old bundle for a day.\n\n"
    "- [x] Back up `orvane.json`\n- [ ] Tell the team\n\n"
    "| Step | Owner | Time |\n|:-----|:------|----:|\n| Backup | Ana | 5 min |\n| Upgrade | Li | 12 min |\n\n"
    "```sh\norvane gateway restart --port 18789\n```\n\n"
    "> Keep the old bundle until the new one answers.\n");

// Formulas stand in three notations: single dollars, \( \) inside a line and a double-dollar
// block. Backslashes are doubled for C++. The figures agree with an error of order h squared: ten
// times the steps, 10 to 100, takes the error from 8.3e-4 to 8.3e-6, a hundredth, and twice the
// steps leave a quarter.
const QString markdownWebSample = QStringLiteral(
    "## Error bound\n\n"
    "For a step size $h$ the error shrinks as \\(O(h^2)\\), and summed over the interval:\n\n"
    "$$\\int_0^1 f(x)\\,dx \\approx \\frac{h}{2}\\sum_{i=0}^{n-1} \\bigl(f(x_i) + f(x_{i+1})\\bigr)$$\n\n"
    "| n | error |\n|---|---|\n| 10 | 8.3e-4 |\n| 100 | 8.3e-6 |\n\n"
    "Doubling $n$ divides the error by about **4**.\n");

// A file dialog whose Qt implementation lacks a module: the alert shown in
// place of the dialog.
QCoro::Task<Result> showFileDialogFailure(ScreenshotStage &stage)
{
    // The broken dialog is written to the run's home folder, so nothing that the app ships has to
    // be changed for this picture.
    const QString broken = HomeDirectory::filePath(QStringLiteral("FileDialog.qml"));
    QFile file(broken);
    // The import asks for a version of the module that Qt does not offer, so the file is found and
    // read but fails to load. A write error gives -1, hence the test for less than zero.
    if (!file.open(QIODevice::WriteOnly) || file.write("import QtQuick\nimport Qt.labs.folderlistmodel 9.0\nItem {}\n") < 0)
        co_return std::unexpected(QStringLiteral("could not write %1").arg(broken));
    // Closing flushes the buffered text to disk; the QML engine reads the file by its path once
    // show() runs.
    file.close();
    // The path goes in as a required property, which QML wants set at the moment the item is
    // created. The sheet does nothing by itself: its show() function hands the file to the support
    // object for checking and then asks the opener for it.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "Rectangle {\n"
                                                         "    required property url brokenDialog\n"
                                                         "    anchors.fill: parent\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    function show() {\n"
                                                         "        FileDialogSupport.checkedFiles = [brokenDialog]\n"
                                                         "        opener.open(brokenDialog, {})\n"
                                                         "    }\n"
                                                         "    FileDialogOpener { id: opener; objectName: \"opener\" }\n"
                                                         "}\n"),
                                       {{QStringLiteral("brokenDialog"), QUrl::fromLocalFile(broken)}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    // Called after the sheet has been created, so the opener is there and can put its alert over a
    // window that is already drawn.
    QMetaObject::invokeMethod(*sheet, "show");
    QObject *opener = (*sheet)->findChild<QObject *>(QStringLiteral("opener"));
    // The alert is read from the opener on each check, because it may not exist until the loading
    // has failed. A missing opener counts as "not yet", so the scene then ends with the wait's
    // error and not with a crash.
    auto shown = stage.waitUntil([opener] {
        const auto *alert = opener ? opener->property("alert").value<QObject *>() : nullptr;
        return alert && alert->property("opened").toBool();
    }, QStringLiteral("the file dialog's failure alert to open"));
    co_return co_await std::move(shown);
}

// One Markdown view on a card, as wide as a chat bubble.
QCoro::Task<Result> showMarkdown(ScreenshotStage &stage, bool web)
{
    // Both variants must keep the id "view": the sheet below takes the card's height and the ready
    // state from it. Each of them reads the text from root.sample.
    const QByteArray view = web ? QByteArrayLiteral("SelectableMarkdownView { id: view; width: parent.width; content: root.sample; "
                                                    "webContext: MarkdownWebContext {} }\n")
                                : QByteArrayLiteral("MarkdownTextView { id: view; width: parent.width; workspaceRootPath: \"\"; "
                                                    "message: MessageTextItem { content: root.sample } }\n");
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Chat\n"
                                                         "import Zorvath.Features.Markdown\n"
                                                         "Rectangle {\n"
                                                         "    id: root\n"
                                                         "    required property string sample\n"
                                                         "    readonly property bool isReady: view.isWebViewReady ?? true\n"
                                                         "    anchors.fill: parent\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    Rectangle {\n"
                                                         "        x: Units.spacingXL; y: Units.spacingXL\n"
                                                         "        width: 560; height: view.implicitHeight + 2 * Units.spacingL\n"
                                                         "        radius: Units.radiusL\n"
                                                         "        color: AppAppearance.cardBackgroundColor\n"
                                                         "        Item {\n"
                                                         "            x: Units.spacingL; y: Units.spacingL\n"
                                                         "            width: parent.width - 2 * Units.spacingL\n"
                                                         "            height: view.implicitHeight\n            ")
                                           + view + QByteArrayLiteral("        }\n    }\n}\n"),
                                       {{QStringLiteral("sample"), web ? markdownWebSample : markdownNativeSample}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QQuickItem *sheetItem = *sheet;
    // For the web view this holds the picture back until its page is ready; for the native one the
    // condition is true from the start.
    auto waiting = stage.waitUntil([sheetItem] { return sheetItem->property("isReady").toBool(); },
                                       QStringLiteral("the Markdown view to be ready"));
    co_return co_await std::move(waiting);
}

// The catalogue page, with one entry installed and, for the detail scene, the
// design agent's page open, over a catalogue state of its own.
QCoro::Task<Result> showMarketplace(ScreenshotStage &stage, bool withDetail)
{
    // An agent's folder under this name is what marks the entry as installed. It is made before
    // the view model, so the catalogue finds it when it first looks.
    QDir().mkpath(HomeDirectory::orvaneFilePath(QStringLiteral("agents/frontend-developer/agent")));
    // The page gets a view model of its own and leaves the dashboard's untouched. The app is its
    // parent and deletes it at the end if nothing does so earlier.
    auto *marketplace = new MarketplaceViewModel(stage.app()->services()->orvaneService(), &MarketplaceCatalog::shared,
                                                 {}, stage.app());
    // The entry is chosen before the sheet exists, so the overlay is bound to an open detail from
    // its first frame.
    if (withDetail)
        marketplace->presentDetail(QStringLiteral("awesome-design-system"));
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.Features.Agents\n"
                                                         "Item {\n"
                                                         "    id: sheet\n"
                                                         "    required property MarketplaceViewModel marketplace\n"
                                                         "    anchors.fill: parent\n"
                                                         "    MarketplaceView { anchors.fill: parent; page: sheet.marketplace }\n"
                                                         "    MarketplaceDetailOverlay { viewModel: sheet.marketplace }\n"
                                                         "}\n"),
                                       {{QStringLiteral("marketplace"), QVariant::fromValue(marketplace)}});
    // Without a sheet nothing uses the view model any more. It is deleted here, as it would
    // otherwise stay with the app for the rest of the run.
    if (!sheet) {
        delete marketplace;
        co_return std::unexpected(sheet.error());
    }
    // The overlay is tested once here, and the lambda below then uses it without a further check.
    if (!(*sheet)->findChild<QQuickItem *>(QStringLiteral("marketplaceDetailOverlay")))
        co_return std::unexpected(QStringLiteral("the catalogue sheet has no detail overlay"));
    // Kept until the app ends: the sheet's bindings never read a deleted model.
    QQuickItem *sheetItem = *sheet;
    auto *overlay = sheetItem->findChild<QQuickItem *>(QStringLiteral("marketplaceDetailOverlay"));
    auto waiting = stage.waitUntil(
        [sheetItem, overlay, withDetail] {
            // The overlay eases in and out; the picture waits for it to settle.
            const bool settled = withDetail ? overlay->isVisible() && overlay->opacity() == 1.0 : !overlay->isVisible();
            // Both scenes need a laid-out page. With a detail the overlay must have full opacity,
            // so a half-faded state does not count; without one it must be hidden.
            return sheetItem->height() > 0 && settled;
        },
        QStringLiteral("the catalogue page to be laid out"));
    co_return co_await std::move(waiting);
}

enum class UpdateScene { Available, Downloading, Failed };

// 39,845,888 bytes. The feed stalls at 42% of this, 16,735,272 bytes after integer division, and
// showUpdater() waits for the same expression, so both places must use the same formula.
constexpr qint64 updateArchiveSize = 38 * 1024 * 1024;

// A signing key of the screenshot run's own, as PEM for the stand-in service.
QByteArray screenshotSigningKeyPem()
{
    // Each smart pointer carries the OpenSSL function that frees its object, so the key and the
    // memory buffer are released on the early return too. Each call makes a new Ed25519 key.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    // OpenSSL returns 1 when the key was written. The null cipher leaves the PEM text unencrypted,
    // so the service can read it without a passphrase. An empty result tells the caller that
    // something failed.
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The data still belongs to the buffer, which is freed when the function returns, so the bytes
    // are copied into the array. The size is given because the buffer has no closing zero.
    return QByteArray(data, size);
}

// The stand-in feed offers 1.1.0 with notes and an archive from the private
// home. Only the running download is signed: the refused one has no signature.
QCoro::Task<Result> serveUpdateFeed(UpdateScene scene)
{
    // The folder lies in the run's home and is passed to the service below, which then serves the
    // archive from there.
    const QString archives = HomeDirectory::filePath(QStringLiteral("screenshot-update-archives"));
    QFile archive(QDir(archives).filePath(QStringLiteral("zorvath-1.1.0-linux-x64.tar.gz")));
    // resize() gives the file its full length without writing any content. The steps are tried
    // from left to right, so the file is opened only once its folder exists.
    if (!QDir().mkpath(archives) || !archive.open(QIODevice::WriteOnly) || !archive.resize(updateArchiveSize))
        co_return std::unexpected(QStringLiteral("could not write the update archive fixture"));
    archive.close();
    const QString keyPath = QDir(archives).filePath(QStringLiteral("signing-key.pem"));
    QFile key(keyPath);
    // The key is made and written only for the download scene, as the && stops before the rest for
    // the others. A key that could not be generated is empty, writes 0 bytes and is caught by the
    // same test.
    if (scene == UpdateScene::Downloading && !(key.open(QIODevice::WriteOnly) && key.write(screenshotSigningKeyPem()) > 0))
        co_return std::unexpected(QStringLiteral("could not write the update signing key fixture"));
    // Closing puts the key on disk before the service is told its path. In the other two scenes
    // the file was never opened and the call does nothing.
    key.close();
    // Null stands for "none" in the last two fields: no signing key means an unsigned archive, and
    // no stall point means the download runs to its end. With a stall point the progress stays at
    // a fixed place while the picture is taken.
    const QJsonObject config{
        {QStringLiteral("latestAppVersion"), QStringLiteral("1.1.0")},
        {QStringLiteral("latestAppNotes"),
         QStringLiteral("What's new in 1.1.0\n\n"
                        "• Chats open twice as fast on large sessions.\n"
                        "• The gateway restarts by itself after the machine wakes.\n"
                        "• Clearer messages when a provider key is blocked.\n"
                        "• Model lists refresh without restarting the gateway.\n"
                        "• Fixes for long file names in the outputs browser.")},
        {QStringLiteral("updateArchivesDir"), archives},
        {QStringLiteral("updateSigningKeyPath"), scene == UpdateScene::Downloading ? QJsonValue(keyPath) : QJsonValue()},
        {QStringLiteral("updateDownloadStallAfterBytes"),
         scene == UpdateScene::Downloading ? QJsonValue(updateArchiveSize * 42 / 100) : QJsonValue()},
    };
    // The configuration goes to the service that the app itself talks to, so the updater meets the
    // new feed with no setting of its own.
    const std::optional<QUrl> url = AccountApi::endpoint(QStringLiteral("/__dev/config"));
    if (!url)
        co_return std::unexpected(QStringLiteral("no usable hosted service address"));
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    auto sending = AccountApi::send(request, "POST", QJsonDocument(config).toJson(QJsonDocument::Compact));
    const AccountApi::Reply reply = co_await sending;
    // Any status other than 200 ends the scene with the number in the message. Carrying on would
    // show an updater that had found nothing, with no hint why.
    if (reply.status != 200)
        co_return std::unexpected(QStringLiteral("the hosted service refused the update feed fixture (%1)").arg(reply.status));
    co_return Result{};
}

// Asks to remove the project from its agent, as its folder row's menu does
// (the sidebar's one folder menu is made only at a right click).
Result askProjectRemoval(ScreenshotStage &stage, const QString &projectId)
{
    // Folder rows are named after their project's id. An empty or unknown id finds no row, and a
    // row without the method makes invokeMethod() return false; both end in the same error.
    QQuickItem *row = ScreenshotStage::itemNamed(stage.window()->contentItem(), QStringLiteral("projectFolderRow_") + projectId);
    if (!row || !QMetaObject::invokeMethod(row, "removeFromAgent"))
        return std::unexpected(QStringLiteral("no remove action on the project's folder row"));
    return {};
}

// Two project folders under the main agent, one open with its chats and one
// folded, and the header offering a newer version from the stand-in feed; or
// the question before the open one and its chats are removed.
QCoro::Task<Result> showSidebarProjects(ScreenshotStage &stage, bool asksRemoval)
{
    const Result dashboardShown = co_await reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    // The feed is set up before the check that reads it. The Available scene gives a newer version
    // without a signature, which is enough because nothing is downloaded here.
    auto serving = serveUpdateFeed(UpdateScene::Available);
    const Result served = co_await serving;
    if (!served)
        co_return served;
    // Awaited to its end, so the updater already knows the newer version when the sidebar's header
    // is built.
    auto checking = stage.app()->appUpdater()->checkLatestVersion(false);
    co_await std::move(checking);
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    // Must run before the project chats are saved. The sidebar's chats are stored only into an
    // empty store; if the project chats came first they would be skipped, and the lookups by title
    // would find nothing.
    seedSidebar(*dashboard);
    const QString main = QStringLiteral("main");
    // Each project gets a real folder, made before it is attached. The folder's last part is also
    // the name by which the loop below recognises the project.
    for (const QString &name : {QStringLiteral("zorvath-site"), QStringLiteral("quarterly-report")}) {
        const QString folder = HomeDirectory::filePath(QStringLiteral("Projects/") + name);
        QDir().mkpath(folder);
        dashboard->projects()->attach(folder, main);
    }
    // Read after both folders are attached, as the ids are not known before. The loop walks a
    // copy, so folding a project on the way cannot upset the iteration.
    const auto projects = dashboard->sessionState()->projectsById();
    QString siteId;
    for (auto project = projects.cbegin(); project != projects.cend(); ++project) {
        // Everything except zorvath-site is folded and gets no chats. The call toggles, so it
        // relies on a newly attached project being unfolded.
        if (project->displayName != QStringLiteral("zorvath-site")) {
            dashboard->projects()->toggleCollapse(main, project.key());
            continue;
        }
        // Kept for the removal question, which asks for the folder row by this id.
        siteId = project.key();
        for (const auto &[title, minutesAgo] : {std::pair{QStringLiteral("Landing page copy"), 5},
                                                std::pair{QStringLiteral("Fix the broken links"), 90}}) {
            // A project chat is an ordinary chat of the main agent with a project id added before
            // it is saved. By the age rule the two chats get 7 and 8 messages: 5 % 7 = 5 and 90 %
            // 7 = 6, with 2 added to each.
            ChatSession chat = sidebarChat(main, title, minutesAgo);
            chat.projectId = project.key();
            dashboard->chatSessionStore()->saveSession(chat);
        }
    }
    // The chats went straight into the store after the sidebar's list was filled, so that list is
    // built again to take them in.
    dashboard->sessions()->rebuildSessionsMirror();
    // Seeds a second time inside, which now leaves the stored chats alone because the index is no
    // longer empty.
    const Result presented = co_await presentSidebar(stage, SidebarScene::Lists);
    if (!presented || !asksRemoval)
        co_return presented;
    // The question is asked only after the sidebar has been laid out, since the folder row must
    // exist to be called.
    co_return askProjectRemoval(stage, siteId);
}

// The updater's view over the window, driven by a controller of its own
// against the stand-in feed.
QCoro::Task<Result> showUpdater(ScreenshotStage &stage, UpdateScene scene)
{
    // The feed differs by scene, so it is configured before the controller exists. A check made
    // earlier would see whatever feed was set before.
    auto serving = serveUpdateFeed(scene);
    const Result served = co_await serving;
    if (!served)
        co_return served;
    // The delegate is created first because the controller's constructor takes it, and becomes the
    // controller's child right after. From then on, deleting the controller deletes both.
    auto *delegate = new LocaleAwareFeedDelegate();
    auto *controller = new UpdaterController(delegate, AppUpdater::currentVersion());
    delegate->setParent(controller);
    // The sheet dims the window and centres the updater's card on it. The controller goes in as a
    // required property, so the view is bound to it from the moment it is created.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.Core.Update\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Update\n"
                                                         "Rectangle {\n"
                                                         "    id: backdrop\n"
                                                         "    required property UpdaterController controller\n"
                                                         "    width: parent ? parent.width : 0\n"
                                                         "    height: parent ? parent.height : 0\n"
                                                         "    color: AppAppearance.fixedBlack(0.35)\n"
                                                         "    UpdaterView {\n"
                                                         "        anchors.centerIn: parent\n"
                                                         "        width: 520\n"
                                                         "        height: implicitHeight\n"
                                                         "        border.color: AppAppearance.separatorColor\n"
                                                         "        radius: Units.radiusL\n"
                                                         "        controller: backdrop.controller\n"
                                                         "    }\n"
                                                         "}\n"),
                                       {{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    // The controller has no parent yet at this point, so it has to be deleted by hand when there
    // is no sheet to own it.
    if (!sheet) {
        delete controller;
        co_return std::unexpected(sheet.error());
    }
    // The sheet owns the controller from here on, and both go when the sheet goes.
    controller->setParent(*sheet);
    // Started before it is asked to check. Both come after the sheet is up, so the view follows
    // the phases as they change.
    controller->startUpdater();
    controller->checkForUpdates();
    // Each scene passes through this phase, because a download needs a found update.
    auto waitingForAvailable = stage.waitUntil(
        [controller] { return controller->phase() == UpdaterController::Phase::UpdateAvailable; },
        QStringLiteral("the updater to find 1.1.0"));
    const Result available = co_await std::move(waitingForAvailable);
    // A failed wait returns its error, and the Available scene returns its success. The two
    // download scenes go on.
    if (!available || scene == UpdateScene::Available)
        co_return available;
    controller->downloadUpdate();
    if (scene == UpdateScene::Downloading) {
        // The feed stops sending at this same byte count, so the value is reached and then stays,
        // and the progress bar stands still for the picture. The cast puts both sides of the
        // comparison in floating point.
        auto downloading = stage.waitUntil(
            [controller] { return controller->receivedBytes() >= double(updateArchiveSize * 42 / 100); },
            QStringLiteral("the update download to reach 42%"));
        co_return co_await std::move(downloading);
    }
    // Only the Failed scene gets here. Its archive is sent in full and without a signature, and
    // the controller enters this phase when it refuses it.
    auto waiting = stage.waitUntil([controller] { return controller->phase() == UpdaterController::Phase::Failed; },
                                       QStringLiteral("the unsigned update to be refused"));
    co_return co_await std::move(waiting);
}

// Filled shows attachments, queued messages and a long text. SlashPanel has nothing but a typed
// slash and a letter, which opens the panel of commands.
enum class ComposerScene { Filled, SlashPanel };

// A typed message with an image and a document attached, two queued
// messages, and a chosen model that offers several efforts.
std::expected<void, QString> seedComposer(DashboardViewModel &dashboard, ComposerScene scene)
{
    // Gives the composer an open chat of the main agent. The queued messages below are stored
    // under that chat's id.
    seedSidebar(dashboard);
    const QString folder = HomeDirectory::filePath(QStringLiteral("Composer"));
    QDir().mkpath(folder);
    // A new QImage has undefined pixels; the gradient fills the whole rectangle, so none of them
    // remain. It runs from corner to corner of the 240 by 160 picture.
    QImage picture(240, 160, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 240, 160);
    gradient.setColorAt(0, QColor(0xf0, 0x7b, 0x3f));
    gradient.setColorAt(1, QColor(0xff, 0xd1, 0x66));
    painter.fillRect(picture.rect(), gradient);
    // The painter lets go of the picture before it is saved.
    painter.end();
    const QString chart = folder + QStringLiteral("/sales-chart.png");
    const QString brief = folder + QStringLiteral("/Q3 product brief.pdf");
    QFile briefFile(brief);
    // The picture's format comes from the file's ending. The document gets only the header of a
    // PDF, since the composer shows it as an attached file and not its pages. The text reaches the
    // disk when the file object is destroyed on return.
    if (!picture.save(chart) || !briefFile.open(QIODevice::WriteOnly) || briefFile.write("%PDF-1.4") < 0)
        return std::unexpected(QStringLiteral("could not write the composer fixtures in %1").arg(folder));

    ChatComposerState *state = dashboard.composerState();
    ChatComposerDraft *draft = state->draft();
    // The draft has its own list of agents, so the ones that were just seeded are copied into it.
    draft->setAvailableAgents(dashboard.sessionState()->availableAgents());
    // The groups have to be there before a model is chosen, so that the chosen id can be matched
    // to an entry. For the OpenRouter model the id carries the provider in front, while the label
    // leaves it out.
    draft->setModelGroups({
        {QStringLiteral("quorvex"), QStringLiteral("Quorvex"),
         {{QStringLiteral("quorvex/glm-5"), QStringLiteral("quorvex/glm-5"), {}, QStringLiteral("quorvex/glm-5")},
          {QStringLiteral("quorvex/kimi-k2"), QStringLiteral("quorvex/kimi-k2"), {}, QStringLiteral("quorvex/kimi-k2")}}},
        {QStringLiteral("openrouter"), QStringLiteral("OpenRouter"),
         {{QStringLiteral("openrouter/openai/gpt-5"), QStringLiteral("openai/gpt-5"), {},
           QStringLiteral("openrouter/openai/gpt-5")}}},
    });
    dashboard.composerState()->setActiveComposerModel(QStringLiteral("openrouter/openai/gpt-5"));
    dashboard.composerState()->setActiveComposerEffort(ThinkingEffort::medium);
    // Queued messages are kept per chat. The selection is read after the seeding has switched to
    // its chat, and the same id is used for looking and for adding.
    const std::optional<QUuid> session = dashboard.sessions()->selectedSessionId(dashboard.sessions()->selectedAgentId());
    if (scene == ComposerScene::SlashPanel) {
        // Files attached by an earlier render of the composer are cleared, so the panel stands
        // over a card that has only its text.
        draft->setAttachedFiles({});
        draft->setInputText(QStringLiteral("/s"));
        return {};
    }
    // The queue survives between renders, so the two messages are added only once; without the
    // test a second render would show four.
    if (draft->pending().messages(session).isEmpty()) {
        draft->pending().enqueue(session, QStringLiteral("Then turn the summary into three slides"), {});
        // The second message has no text and two files, which shows how the queue draws a message
        // made of attachments alone.
        draft->pending().enqueue(session, QString(), {QUrl::fromLocalFile(chart), QUrl::fromLocalFile(brief)});
        // The messages were put into the queue directly, so the draft is told to announce the
        // change to the view.
        draft->notifyPendingChanged();
    }
    draft->setAttachedFiles({QUrl::fromLocalFile(chart), QUrl::fromLocalFile(brief)});
    draft->setInputText(QStringLiteral("Summarise the attached chart and brief for the weekly report, "
                                       "and list the three biggest risks."));
    return {};
}

QCoro::Task<Result> showComposer(ScreenshotStage &stage, ComposerScene scene)
{
    const Result dashboardShown = co_await reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    // Seeding comes before the sheet, so the card is built with its text, its files and its model
    // already there.
    const auto seeded = seedComposer(*dashboard, scene);
    if (!seeded)
        co_return std::unexpected(seeded.error());
    // The card is shown alone, bound to the dashboard's own chat page, whose composer state was
    // just filled. It is at most 720 wide; on a sheet narrower than that plus its margins it
    // follows the sheet's width.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Chat\n"
                                                         "Rectangle {\n"
                                                         "    id: sheet\n"
                                                         "    required property ChatPageViewModel page\n"
                                                         "    width: parent ? parent.width : 0\n"
                                                         "    height: parent ? parent.height : 0\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    ChatComposerCard {\n"
                                                         "        anchors.horizontalCenter: parent.horizontalCenter\n"
                                                         "        anchors.bottom: parent.bottom\n"
                                                         "        anchors.bottomMargin: Units.spacingXL\n"
                                                         "        width: Math.min(720, sheet.width - 2 * Units.spacingXL)\n"
                                                         "        page: sheet.page\n"
                                                         "    }\n"
                                                         "}\n"),
                                       {{QStringLiteral("page"),
                                         QVariant::fromValue(stage.app()->services()->dashboardPages()->chatPage())}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QQuickItem *sheetItem = *sheet;
    // The sheet takes its size from its parent, so a height above zero means that it has been
    // placed and the card could be laid out at its bottom edge.
    auto waiting = stage.waitUntil([sheetItem] { return sheetItem->height() > 0; },
                                       QStringLiteral("the composer to be laid out"));
    co_return co_await std::move(waiting);
}

// Builds one message with a new id, dated back from now. An assistant's message also gets an end
// time 14 seconds after its start, so it looks finished; a streaming one must have that removed,
// as seedChatTimeline() does.
ChatMessage timelineMessage(ChatMessage::ChatRole role, const QString &text, qint64 minutesAgo)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.content = text;
    message.timestamp = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    // The time was set on the line before, so the optional has a value here.
    if (role == ChatMessage::ChatRole::assistant)
        message.completedAt = message.timestamp->addSecs(14);
    return message;
}

// A few dozen turns about a release, ending with a table, a code block, a
// background task's notice and a question whose answer is still streaming.
QList<ChatMessage> timelineConversation()
{
    using Role = ChatMessage::ChatRole;
    QList<ChatMessage> messages;
    const QStringList topics{QStringLiteral("the changelog"), QStringLiteral("the migration notes"),
                             QStringLiteral("the smoke tests"), QStringLiteral("the installer"),
                             QStringLiteral("the release branch"), QStringLiteral("the blog post"),
                             QStringLiteral("the support macros"), QStringLiteral("the rollout plan"),
                             QStringLiteral("the crash reports"), QStringLiteral("the translations"),
                             QStringLiteral("the docs site"), QStringLiteral("the beta feedback")};
    // The twelve turns start 180 minutes ago and are 12 minutes apart, so the last is asked 48
    // minutes ago and answered at 47. That leaves room before the messages below, which begin at
    // 30. Two more topics would reach 24 and break the order of time.
    qint64 minutesAgo = 180;
    for (const QString &topic : topics) {
        messages.append(timelineMessage(Role::user, QStringLiteral("Can you check %1 before the release?").arg(topic), minutesAgo));
        // The answer carries bold text, a list and inline code, and comes one minute after its
        // question. The repeated pattern makes the conversation long enough to scroll.
        messages.append(timelineMessage(
            Role::assistant,
            QStringLiteral("I went through **%1**. Two things stand out:\n\n- one item still points at the old version\n"
                           "- the wording of the last step is unclear\n\nI fixed both in `release/notes.md`.")
                .arg(topic),
            minutesAgo - 1));
        minutesAgo -= 12;
    }
    // The loop leaves 24 messages, so 24 - 3 = 21 is the assistant's answer about the docs site,
    // the second to last answer. It is picked before the messages below are added, as the position
    // counts from the end of the list.
    const QUuid reportId = messages.at(messages.size() - 3).id;
    messages.append(timelineMessage(Role::user, QStringLiteral("How did the three release candidates compare?"), 30));
    messages.append(timelineMessage(
        Role::assistant,
        QStringLiteral("Here are the numbers from the nightly runs:\n\n"
                       "| Build | Start-up | Memory | Failed tests |\n|---|---:|---:|---:|\n"
                       "| rc1 | 1.9 s | 212 MB | 4 |\n| rc2 | 1.4 s | 188 MB | 1 |\n| rc3 | 1.3 s | 181 MB | 0 |\n\n"
                       "**rc3** is the one to ship."),
        29));
    // The fenced block in the next answer tests how code is drawn: it has quotes, variables and an
    // indented part, and text goes on after it.
    messages.append(timelineMessage(Role::user, QStringLiteral("Write the check that keeps the version in step."), 20));
    messages.append(timelineMessage(
        Role::assistant,
        QStringLiteral("This script fails the build when the two versions differ:\n\n```bash\n#!/bin/sh\n"
                       "app=$(jq -r .version package.json)\ncore=$(jq -r .core manifest.json)\n"
                       "if [ \"$app\" != \"$core\" ]; then\n  echo \"version mismatch: $app vs $core\" >&2\n  exit 1\nfi\n```\n\n"
                       "Run it from `scripts/` before tagging."),
        19));
    // The notice is an assistant's message that also points at an earlier one, the answer picked
    // above, so the view has a real target to scroll to.
    ChatMessage notice = timelineMessage(Role::assistant, QStringLiteral("The background task of Main has finished."), 8);
    notice.scrollTargetId = reportId;
    messages.append(notice);
    // The list ends with the user's question, the thirtieth message. Its answer is left out on
    // purpose and is added as a live stream by seedChatTimeline().
    messages.append(timelineMessage(Role::user, QStringLiteral("Draft the announcement for the team."), 1));
    return messages;
}

// The conversation as the selected chat of the agent "main", with the answer
// to its last question streaming in. Returns the streaming answer's id.
QUuid seedChatTimeline(DashboardViewModel &dashboard)
{
    // One agent is enough, and its id must match the chat's, which is opened under the same id
    // below.
    dashboard.sessionState()->setAvailableAgents({{QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}}});
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = QStringLiteral("main");
    chat.title = QStringLiteral("Release 2.4 preparation");
    chat.messages = timelineConversation();
    // The chat was created when its first message was sent, 180 minutes ago. Each message of the
    // conversation is built with a time, so the value is there to be read.
    chat.createdAt = *chat.messages.constFirst().timestamp;
    chat.updatedAt = QDateTime::currentDateTime();
    dashboard.chatSessionStore()->saveSession(chat);
    // The chat has to be stored before it is opened, because switching takes only its id.
    dashboard.chatSessionStore()->waitForPendingWrites();
    dashboard.sessions()->switchSession(chat.id, QStringLiteral("main"));
    dashboard.selectTab(DashboardTab::Chat);

    // The answer is added after the switch, to the chat that is then open. It goes into the
    // running state and not into the store, as an unfinished answer would.
    ChatMessage reply = timelineMessage(ChatMessage::ChatRole::assistant, {}, 0);
    // An assistant's message is built with an end time. It is removed and the status set to
    // loading, so the row counts as still being written.
    reply.completedAt.reset();
    reply.taskStatus = ChatMessage::TaskStatus::loading;
    dashboard.chatState()->appendMessage(QStringLiteral("main"), reply);
    // The text seen so far belongs to the stream and not to the message, whose own content stays
    // empty. Both are joined by the message's id, and the sentence breaks off in the middle to
    // show an answer under way.
    dashboard.chatState()->updateActiveStreamState(
        reply.id, QStringLiteral("Hi all, release 2.4 is ready to go out on Thursday. Start-up is faster, memory use is"), {});
    return reply.id;
}

// The last four arguments are plain booleans in the order default, image, local, authenticated,
// which a call does not show. The local model below passes false, false, true, false.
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
    // Must run when the page has finished loading its own models; showSettingsPage() waits for
    // that first. An answer arriving later could replace what is set here.
    ModelOverview overview;
    overview.defaultModel = QStringLiteral("quorvex/glm-5");
    overview.imageModel = QStringLiteral("openrouter/openai/gpt-5");
    // The fallback chains are given twice, as comma-separated text in the overview and as lists
    // below. The two forms name the same models in the same order and should be changed together.
    overview.fallbacks = QStringLiteral("quorvex/kimi-k2, openrouter/anthropic/claude-sonnet-4.5");
    overview.imageFallbacks = QStringLiteral("openrouter/google/gemini-2.5-pro");
    models.setModelOverview(overview);
    models.setFallbackModels({QStringLiteral("quorvex/kimi-k2"), QStringLiteral("openrouter/anthropic/claude-sonnet-4.5")});
    models.setImageFallbackModels({QStringLiteral("openrouter/google/gemini-2.5-pro")});
    // Each model named in the overview has a row here with the same id. The sixth row is the local
    // model, which is neither authenticated nor part of a chain.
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
    const Result shown = co_await reachDashboard(stage);
    if (!shown)
        co_return shown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    // The gateway form shows values from the settings file, so the file is read before the page
    // opens.
    if (section == SettingsPageSection::Gateway)
        dashboard->settings()->loadFromFile();
    dashboard->windowState()->openSettingsSection(section);
    QQuickWindow *window = stage.window();
    MembershipManager *membership = dashboard->membershipManager();
    ModelSettingsViewModel *models = dashboard->models()->state();
    // One wait serves all pages. Each needs the settings view on screen, and Profile and Models
    // add a condition of their own.
    auto settled = stage.waitUntil(
        [window, section, membership, models] {
            if (!ScreenshotStage::isShown(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("configTabView"))))
                return false;
            // The profile page waits for the account's membership, as it would have no plan to
            // show before.
            if (section == SettingsPageSection::Profile)
                return membership && membership->membership().has_value();
            // The fixtures for this page go in afterwards, so the load that is already running has
            // to end first.
            if (section == SettingsPageSection::Models)
                return !models->isLoadingModels();
            return true;
        },
        QStringLiteral("the settings page to show"));
    const Result ready = co_await std::move(settled);
    if (ready && section == SettingsPageSection::Gateway) {
        // As typed into the form: a token, and a provider that lets Save run.
        ProviderSettingsForm *form = stage.app()->services()->dashboardPages()->settingsForm();
        // Set after the page is ready, like typing into it. The values stay in the form, as
        // nothing is saved.
        form->setEditedAuthToken(QStringLiteral("qvx-gateway-7f3a9c2e"));
        form->setEditedModelBaseUrl(QStringLiteral("https://openrouter.ai/api/v1"));
    }
    // Only the models page has more to do. The others return here, whether the wait worked or not.
    if (!ready || section != SettingsPageSection::Models)
        co_return ready;
    seedModelsPage(*models);
    // The tags are drawn from the fallback chains just set, so finding one shows that the page has
    // taken up the new data.
    auto drawn = stage.waitUntil([window] { return ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("fallbackTag")) != nullptr; },
                                 QStringLiteral("the fallback tags"));
    co_return co_await std::move(drawn);
}

QCoro::Task<Result> showChatTimeline(ScreenshotStage &stage)
{
    const Result shown = co_await reachDashboard(stage);
    if (!shown)
        co_return shown;
    // The conversation goes in once the dashboard stands, since it opens a chat and selects a tab
    // there.
    seedChatTimeline(*stage.app()->services()->dashboardViewModel());
    QQuickWindow *window = stage.window();
    // Settled: the session switch's timed scrolls are done and the newest row shows.
    auto waiting = stage.waitUntil(
        [window] {
            // Page and timeline are looked up on each check, because the chat page may be built
            // only after the tab was selected. A missing one counts as not settled yet.
            QQuickItem *chatPage = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("chatPage"));
            auto *timeline = chatPage ? chatPage->property("timeline").value<QQuickItem *>() : nullptr;
            return timeline && timeline->isVisible() && timeline->property("isAtBottom").toBool()
                && timeline->property("autoScrollMode").toInt() == 0;
        },
        QStringLiteral("the chat timeline to settle at its newest message"));
    const Result settled = co_await std::move(waiting);
    if (!settled)
        co_return settled;
    // Once the chat has loaded: a deployment name long enough that the model chip must elide it.
    stage.app()->services()->dashboardViewModel()->composerState()->setActiveComposerModel(QStringLiteral(
        "openrouter/anthropic/claude-opus-4-1-20250805-extended-thinking-preview-eu-west-dedicated-capacity-deployment"));
    co_return settled;
}

// Gives the first line of the terminal, from the top, that begins with the prefix, in full. An
// empty text means no such line, which showTerminal() reads as "no output yet".
QString terminalLineStartingWith(const TerminalSession &session, const QString &prefix)
{
    for (int line = 0; line < session.rows(); ++line) {
        if (const QString text = session.lineText(line); text.startsWith(prefix))
            return text;
    }
    return {};
}

// The conversation with the terminal open below it: the shell's prompt, a
// command typed into it and its output.
QCoro::Task<Result> showTerminal(ScreenshotStage &stage)
{
    // Builds on the finished timeline, so the terminal opens below a conversation that has stopped
    // scrolling.
    const Result shown = co_await showChatTimeline(stage);
    if (!shown)
        co_return shown;
    DashboardWindowState *windowState = stage.app()->services()->dashboardViewModel()->windowState();
    // The height is set before the panel opens, so it opens at its final size.
    windowState->setTerminalHeight(220);
    windowState->setTerminalOpen(true);
    QQuickWindow *window = stage.window();
    // Finds the terminal anew on each call, as it exists only once the panel has been built. The
    // result is null until then.
    const auto terminal = [window] {
        return qobject_cast<ShellTerminalView *>(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("shellTerminal")));
    };
    // A running shell is not enough: typing before the prompt would mix the command with it. A
    // cursor past the first column shows that the shell has written something on its line.
    auto prompting = stage.waitUntil(
        [terminal] {
            ShellTerminalView *view = terminal();
            return view && view->isRunning() && view->session()->cursorCol() > 0;
        },
        QStringLiteral("the shell's prompt"));
    const Result prompted = co_await std::move(prompting);
    if (!prompted)
        co_return prompted;
    // The closing \r is what the Return key sends, so the shell runs the line.
    terminal()->typeText(QStringLiteral("echo \"Workspace: $PWD\"; ls -a\r"));
    // The typed command also contains "Workspace: ", but after the prompt and echo, so the line
    // does not begin with it and only the output matches. The cursor past the first column then
    // shows that a new prompt follows the listing.
    auto answered = stage.waitUntil(
        [terminal] {
            ShellTerminalView *view = terminal();
            return view && !terminalLineStartingWith(*view->session(), QStringLiteral("Workspace: ")).isEmpty()
                && view->session()->cursorCol() > 0;
        },
        QStringLiteral("the command's output"));
    co_return co_await std::move(answered);
}

QCoro::Task<Result> showEmptyChat(ScreenshotStage &stage)
{
    const Result shown = co_await reachDashboard(stage);
    if (!shown)
        co_return shown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    // An earlier screen of the same run may have left a chat with messages open.
    dashboard->sessions()->createNewSession(dashboard->sessions()->selectedAgentId());
    // Selected after the new chat is made, so the page opens on the empty one.
    dashboard->selectTab(DashboardTab::Chat);
    QQuickWindow *window = stage.window();
    // The greeting stands only over a chat without messages, so seeing it proves both that the
    // page is shown and that the new chat is the open one.
    auto waiting = stage.waitUntil(
        [window] {
            QQuickItem *greeting = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("chatGreeting"));
            return greeting && greeting->isVisible();
        },
        QStringLiteral("the greeting of an empty chat"));
    co_return co_await std::move(waiting);
}

// Builds the whole table: name, text for the list and the way there. The lambdas capture nothing,
// so each entry can be run at any time and more than once. Those returning a scene file's task
// pass it on as it is, the others are coroutines. A bare Scene means the dashboard scenes, by the
// alias above; other scene files are spelled out.
QList<ScreenshotScreen> makeScreens()
{
    return {
        {QStringLiteral("startup-check"), QStringLiteral("Start-up check: signed in, the machine being probed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // The hold is set before the sign-in, because signing in is what starts the check.
             // Set later, the check could be over before the picture is taken.
             stage.holdStartupCheck(true);
             const Result signedIn = co_await stage.signIn();
             if (!signedIn)
                 co_return signedIn;
             co_return co_await stage.waitForRoute(MainContentRouter::Checking);
         }},
        {QStringLiteral("sign-in"), QStringLiteral("Sign-in gate, signed out"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // The run already starts signed out, so there is only the state to wait for.
             co_return co_await stage.waitForAuthState(AuthState::Kind::NotLoggedIn);
         }},
        {QStringLiteral("sign-in-waiting"), QStringLiteral("Sign-in gate waiting for the browser"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.startSignIn(); }},
        {QStringLiteral("sign-in-no-browser"), QStringLiteral("Sign-in gate when no browser could be opened: the address to open"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.startSignInWithoutBrowser(); }},
        {QStringLiteral("sign-in-error"), QStringLiteral("Sign-in gate after the login service failed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.failSignIn(); }},
        {QStringLiteral("initial"), QStringLiteral("Initial screen without a core: start the installation"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(false); }},
        {QStringLiteral("initial-ready"), QStringLiteral("Initial screen with a core: open the dashboard or uninstall"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(true); }},
        {QStringLiteral("initial-uninstalling"), QStringLiteral("Initial screen while the core is uninstalled"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // Hold keeps the uninstall from finishing, so its progress stays on screen. The next
             // two entries let it end, once with the core gone and once with the core still there.
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::Hold);
         }},
        {QStringLiteral("initial-uninstalled"), QStringLiteral("Initial screen after the core was uninstalled"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::RemoveCore);
         }},
        {QStringLiteral("initial-uninstall-error"), QStringLiteral("Initial screen when the core is still there after uninstalling"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::KeepCore);
         }},
        {QStringLiteral("install-welcome"), QStringLiteral("Installation wizard: the welcome step"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::Welcome);
         }},
        {QStringLiteral("install-environment"), QStringLiteral("Installation wizard: the environment check under way, the machine's facts"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::EnvironmentChecking);
         }},
        {QStringLiteral("install-environment-failed"), QStringLiteral("Installation wizard: the environment check with a requirement not met, with Retry"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::EnvironmentFailed);
         }},
        {QStringLiteral("install-node"), QStringLiteral("Installation wizard: Node.js being extracted, its log and progress"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::NodeRunning);
         }},
        {QStringLiteral("install-node-done"), QStringLiteral("Installation wizard: Node.js installed, its version and place"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::NodeDone);
         }},
        {QStringLiteral("install-node-failed"), QStringLiteral("Installation wizard: the Node.js installation failed, with what to try"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::NodeFailed);
         }},
        {QStringLiteral("install-core"), QStringLiteral("Installation wizard: the core being installed, its log and progress"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::CoreRunning);
         }},
        {QStringLiteral("install-core-done"), QStringLiteral("Installation wizard: the core installed, its version and place"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::CoreDone);
         }},
        {QStringLiteral("install-core-failed"), QStringLiteral("Installation wizard: the core installation failed, with what to try"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::CoreFailed);
         }},
        {QStringLiteral("install-config"), QStringLiteral("Installation wizard: the gateway token step with a generated token"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::Configuration);
         }},
        {QStringLiteral("install-config-short"), QStringLiteral("Installation wizard: a token too short, Continue off and the reason under the field"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::ConfigurationShortToken);
         }},
        {QStringLiteral("install-complete"), QStringLiteral("Installation wizard: the summary with the gateway running"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::Complete);
         }},
        {QStringLiteral("install-complete-failed"), QStringLiteral("Installation wizard: the summary with the gateway start failed"),
         [](ScreenshotStage &stage) {
             return ScreenshotInstallationScenes::reach(stage, ScreenshotInstallationScenes::Scene::CompleteFailed);
         }},
        {QStringLiteral("tray-popup"), QStringLiteral("Tray popup over the initial screen"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // The popup opens over a screen that has settled, and without a core, so it shows the
             // state of a machine where nothing is installed.
             const Result ready = co_await stage.reachInitialScreen(false);
             if (!ready)
                 co_return ready;
             co_return co_await stage.openTrayPopup();
         }},
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard: signed in with a core installed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await reachDashboard(stage);
         }},
        {QStringLiteral("sidebar"), QStringLiteral("Sidebar: agents with pinned, dated and untitled chats"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Lists); }},
        {QStringLiteral("sidebar-projects"),
         QStringLiteral("Sidebar: project folders open and folded, the header offering a newer version"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebarProjects(stage, false); }},
        {QStringLiteral("sidebar-project-remove"),
         QStringLiteral("Sidebar: asking before a project and its chats are removed from an agent"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebarProjects(stage, true); }},
        {QStringLiteral("sidebar-rename"), QStringLiteral("Sidebar: the chat rename card"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Rename); }},
        {QStringLiteral("sidebar-search"), QStringLiteral("Sidebar: the global chat search with recent chats"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Search); }},
        {QStringLiteral("sidebar-create-agent"), QStringLiteral("Sidebar: the new agent card over the window"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::CreateAgent); }},
        {QStringLiteral("settings-shortcut"), QStringLiteral("Sidebar: the settings shortcut panel over the gear row"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSettingsShortcutPanel(stage); }},
        {QStringLiteral("settings-profile"), QStringLiteral("Settings: the profile page, signed in with a plan"),
         [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Profile); }},
        {QStringLiteral("settings-preferences"), QStringLiteral("Settings: language, appearance with its preview, accent"),
         [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Preferences); }},
        {QStringLiteral("settings-persona"), QStringLiteral("Settings: the persona page, each agent with its workspace files"),
         [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Persona); }},
        {QStringLiteral("settings-gateway"), QStringLiteral("Settings: the gateway form, save buttons and the Advanced card"),
         [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Gateway); }},
        {QStringLiteral("settings-gateway-blocked"),
         QStringLiteral("Settings: the gateway form with Save blocked, and the line saying what it lacks"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // Begins with the complete gateway form, including the base address that
             // showSettingsPage() types in, and takes that address away again.
             const Result shown = co_await showSettingsPage(stage, SettingsPageSection::Gateway);
             if (shown) {
                 // A custom provider chosen without its base URL.
                 ProviderSettingsForm *form = stage.app()->services()->dashboardPages()->settingsForm();
                 // The two edits work together: a custom source needs a base address, and clearing
                 // it is what blocks Save. They run only when the page was reached, and an error
                 // is passed on unchanged.
                 form->setEditedActiveServiceSource(QStringLiteral("custom"));
                 form->setEditedModelBaseUrl(QString());
             }
             co_return shown;
         }},
        {QStringLiteral("models"), QStringLiteral("Settings: the models page with the overview, fallback tags and model rows"),
         [](ScreenshotStage &stage) { return showSettingsPage(stage, SettingsPageSection::Models); }},
        {QStringLiteral("budget"),
         QStringLiteral("Budget page: global usage, agents within, near and over their budgets, the rules with one disabled"),
         [](ScreenshotStage &stage) { return ScreenshotBudgetScenes::reach(stage, ScreenshotBudgetScenes::Scene::Page); }},
        {QStringLiteral("budget-add-rule"), QStringLiteral("Budget page: the add rule sheet, its first agent already taken"),
         [](ScreenshotStage &stage) {
             // The sheet is one state of the budget page, so the same reach() is called with
             // another scene; the same holds for the other features that have several entries.
             return ScreenshotBudgetScenes::reach(stage, ScreenshotBudgetScenes::Scene::AddRuleSheet);
         }},
        {QStringLiteral("billing"), QStringLiteral("Billing page: plan and four keys within, near, over and without a budget"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showBillingPage(stage); }},
        {QStringLiteral("settings-providers"),
         QStringLiteral("Providers page: the hosted card with its models, a custom provider open, one needing setup"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await showProviderSettings(stage, ProviderScene::Page);
         }},
        {QStringLiteral("settings-providers-add"), QStringLiteral("Providers page: the add custom provider sheet"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // The two sheet entries run the whole path of the page itself first and differ from
             // it only in the popup opened at the end.
             co_return co_await showProviderSettings(stage, ProviderScene::AddProviderSheet);
         }},
        {QStringLiteral("settings-providers-add-model"), QStringLiteral("Providers page: the add model sheet of a custom provider"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await showProviderSettings(stage, ProviderScene::AddModelSheet);
         }},
        {QStringLiteral("dashboard-chat"), QStringLiteral("Dashboard: chat page with its title, the inspector open and a toast"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::ChatWithInspector); }},
        {QStringLiteral("dashboard-page"), QStringLiteral("Dashboard: a page not built yet, beside the collaboration panel"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::PlaceholderPage); }},
        {QStringLiteral("dashboard-title-popover"), QStringLiteral("Dashboard: the chat title's list of user messages"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::TitlePopover); }},
        {QStringLiteral("dashboard-recommended"), QStringLiteral("Dashboard: the one-time question about recommended extras"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::RecommendedExtras); }},
        {QStringLiteral("session-details"), QStringLiteral("Session details panel: the agent and the open chat"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::SessionDetails); }},
        {QStringLiteral("components"), QStringLiteral("Design-system components on one sheet"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showComponentSheet(); }},
        {QStringLiteral("chat-bubbles"),
         QStringLiteral("Chat bubbles: user and assistant, attachments, media, work status, activity rows, file chips"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showChatBubbleSheet(); }},
        {QStringLiteral("chat-file-chip-menu"), QStringLiteral("Chat bubbles: a file chip's menu under an answer"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showChatBubbleSheet(true); }},
        {QStringLiteral("file-dialog-failed"),
         QStringLiteral("A file dialog that cannot load: the alert naming what failed, in place of a crash"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showFileDialogFailure(stage); }},
        {QStringLiteral("markdown-native"),
         QStringLiteral("Assistant answer as native Markdown: headings, lists, task list, table, code, quote, link"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarkdown(stage, false); }},
        {QStringLiteral("markdown-web"), QStringLiteral("Assistant answer in the Markdown web view: math typeset by KaTeX, a table"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarkdown(stage, true); }},
        {QStringLiteral("agents-market"), QStringLiteral("Agent catalogue: divisions with cards, one agent installed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarketplace(stage, false); }},
        {QStringLiteral("agents-market-detail"), QStringLiteral("Agent catalogue: the design agent's detail page"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarketplace(stage, true); }},
        {QStringLiteral("app-update-available"), QStringLiteral("App update: a newer version with its notes"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, UpdateScene::Available); }},
        {QStringLiteral("app-update-downloading"), QStringLiteral("App update: the archive downloading, with progress"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, UpdateScene::Downloading); }},
        {QStringLiteral("app-update-failed"), QStringLiteral("App update: an unsigned archive refused, with retry"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, UpdateScene::Failed); }},
        {QStringLiteral("composer"),
         QStringLiteral("Composer: typed text, two attachments, queued messages, effort and model chips"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showComposer(stage, ComposerScene::Filled); }},
        {QStringLiteral("composer-slash"), QStringLiteral("Composer: the slash-command panel open over the card"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             // Uses the same card as the entry before with less in it: a typed "/s" and no files.
             co_return co_await showComposer(stage, ComposerScene::SlashPanel);
         }},
        {QStringLiteral("chat-timeline"),
         QStringLiteral("Chat page: a long conversation with Markdown tables and code, a notice and a streaming answer"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showChatTimeline(stage); }},
        {QStringLiteral("persona"), QStringLiteral("Persona page: identity card, four files two to a row, SOUL.md open"),
         [](ScreenshotStage &stage) { return ScreenshotAgentScenes::reach(stage, ScreenshotAgentScenes::Scene::Persona); }},
        {QStringLiteral("agents"), QStringLiteral("Agents page: five cards, the writer's detail panel under its row"),
         [](ScreenshotStage &stage) { return ScreenshotAgentScenes::reach(stage, ScreenshotAgentScenes::Scene::Agents); }},
        {QStringLiteral("agents-create"), QStringLiteral("Agents page: the create-agent sheet with a typed id"),
         [](ScreenshotStage &stage) { return ScreenshotAgentScenes::reach(stage, ScreenshotAgentScenes::Scene::AgentsCreate); }},
        {QStringLiteral("cron"), QStringLiteral("Scheduled jobs page: three jobs, one disabled, one with its own conversation"),
         [](ScreenshotStage &stage) { return ScreenshotCronScenes::reach(stage, ScreenshotCronScenes::Scene::Jobs); }},
        {QStringLiteral("cron-add"), QStringLiteral("Scheduled jobs page: the add-job sheet with a name and expression"),
         [](ScreenshotStage &stage) { return ScreenshotCronScenes::reach(stage, ScreenshotCronScenes::Scene::AddSheet); }},
        {QStringLiteral("cron-add-refused"),
         QStringLiteral("Scheduled jobs page: the add-job sheet refusing an expression, the reason beside the field"),
         [](ScreenshotStage &stage) {
             return ScreenshotCronScenes::reach(stage, ScreenshotCronScenes::Scene::AddSheetRefused);
         }},
        {QStringLiteral("cron-add-agents"), QStringLiteral("Scheduled jobs page: the add-job sheet with its agent list open"),
         [](ScreenshotStage &stage) { return ScreenshotCronScenes::reach(stage, ScreenshotCronScenes::Scene::AgentPicker); }},
        {QStringLiteral("channels"),
         QStringLiteral("Channels page: linked, half-configured and failing accounts with their tags"),
         [](ScreenshotStage &stage) { return ScreenshotChannelScenes::reach(stage, ScreenshotChannelScenes::Scene::Channels); }},
        {QStringLiteral("channels-add"),
         QStringLiteral("Channels page: the add-channel sheet for DingTalk, its plugin missing, with Install"),
         [](ScreenshotStage &stage) { return ScreenshotChannelScenes::reach(stage, ScreenshotChannelScenes::Scene::AddSheet); }},
        {QStringLiteral("channels-weixin"),
         QStringLiteral("Channels page: the add-channel sheet showing the Weixin login code"),
         [](ScreenshotStage &stage) { return ScreenshotChannelScenes::reach(stage, ScreenshotChannelScenes::Scene::WeixinQr); }},
        {QStringLiteral("agent-settings-panel"), QStringLiteral("Chat page: the main agent's settings panel at its edge"),
         [](ScreenshotStage &stage) {
             return ScreenshotAgentScenes::reach(stage, ScreenshotAgentScenes::Scene::AgentSettingsPanel);
         }},
        {QStringLiteral("persona-settings-list"), QStringLiteral("Persona settings: one card per agent, the main agent open"),
         [](ScreenshotStage &stage) {
             return ScreenshotAgentScenes::reach(stage, ScreenshotAgentScenes::Scene::PersonaSettingsList);
         }},
        {QStringLiteral("terminal"), QStringLiteral("Chat page: the terminal panel below it, a command and its output"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showTerminal(stage); }},
        {QStringLiteral("status"),
         QStringLiteral("Status page: the running gateway, its controls, agents, a budget near its limit, the machine"),
         [](ScreenshotStage &stage) {
             return ScreenshotStatusScenes::reach(stage, ScreenshotStatusScenes::Scene::Status);
         }},
        {QStringLiteral("wizard-foreign-gateway"),
         QStringLiteral("Installation wizard, last step: another user's gateway holds the port"),
         [](ScreenshotStage &stage) { return ScreenshotStatusScenes::reachWizardWithForeignGateway(stage); }},
        {QStringLiteral("status-foreign-gateway"),
         QStringLiteral("Status page: another user's gateway holds the port and is never given the app's token"),
         [](ScreenshotStage &stage) {
             // Another scene of the status page, while the wizard's view of the same situation has
             // a function of its own in that scene file.
             return ScreenshotStatusScenes::reach(stage, ScreenshotStatusScenes::Scene::ForeignGateway);
         }},
        {QStringLiteral("logs"), QStringLiteral("Logs page: the gateway log's lines coloured by level, Auto on"),
         [](ScreenshotStage &stage) { return ScreenshotStatusScenes::reach(stage, ScreenshotStatusScenes::Scene::Logs); }},
        {QStringLiteral("plugins"),
         QStringLiteral("Plugins page, All: recommended, built-in and custom groups, installed and disabled marks, icons"),
         [](ScreenshotStage &stage) { return ScreenshotPluginScenes::reach(stage, ScreenshotPluginScenes::Scene::All); }},
        {QStringLiteral("plugins-installed"),
         QStringLiteral("Plugins page, Installed: the installed plugins by section, one disabled"),
         [](ScreenshotStage &stage) {
             return ScreenshotPluginScenes::reach(stage, ScreenshotPluginScenes::Scene::Installed);
         }},
        {QStringLiteral("plugins-recommend"), QStringLiteral("Plugins page, Recommend: the first view, update-all shown"),
         [](ScreenshotStage &stage) {
             return ScreenshotPluginScenes::reach(stage, ScreenshotPluginScenes::Scene::Recommend);
         }},
        {QStringLiteral("plugins-detail"),
         QStringLiteral("Plugins page: an installed global plugin's card with its chips, actions and documentation"),
         [](ScreenshotStage &stage) { return ScreenshotPluginScenes::reach(stage, ScreenshotPluginScenes::Scene::Detail); }},
        {QStringLiteral("plugins-install-sheet"), QStringLiteral("Plugins page: the install sheet with the DingTalk preset"),
         [](ScreenshotStage &stage) {
             // Goes through the same installs and waits as the other plugin entries, so this entry
             // can be rendered alone.
             return ScreenshotPluginScenes::reach(stage, ScreenshotPluginScenes::Scene::InstallSheet);
         }},
        {QStringLiteral("skills"),
         QStringLiteral("Skills page, All: the catalog with its icons, install buttons and marks, then the custom skills"),
         [](ScreenshotStage &stage) { return ScreenshotSkillScenes::reach(stage, ScreenshotSkillScenes::Scene::All); }},
        {QStringLiteral("skills-installed"), QStringLiteral("Skills page, Installed: the skills the core lists"),
         [](ScreenshotStage &stage) {
             return ScreenshotSkillScenes::reach(stage, ScreenshotSkillScenes::Scene::Installed);
         }},
        {QStringLiteral("skills-recommend"), QStringLiteral("Skills page, Recommend: the first view"),
         [](ScreenshotStage &stage) {
             return ScreenshotSkillScenes::reach(stage, ScreenshotSkillScenes::Scene::Recommend);
         }},
        {QStringLiteral("skills-detail"),
         QStringLiteral("Skills page: a catalog skill's card with its chips, install button and documentation"),
         [](ScreenshotStage &stage) { return ScreenshotSkillScenes::reach(stage, ScreenshotSkillScenes::Scene::Detail); }},
        {QStringLiteral("skills-repository"), QStringLiteral("Skills page: the card that installs from a repository"),
         [](ScreenshotStage &stage) {
             return ScreenshotSkillScenes::reach(stage, ScreenshotSkillScenes::Scene::RepositoryCard);
         }},
        {QStringLiteral("chat-empty"), QStringLiteral("Chat page of an empty chat: the greeting over the composer"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showEmptyChat(stage); }},
        {QStringLiteral("file-editor-code"), QStringLiteral("File editor: a Python file in the editor, coloured, with its status line"),
         [](ScreenshotStage &stage) { return ScreenshotFileEditorScenes::reach(stage, ScreenshotFileEditorScenes::Scene::Code); }},
        {QStringLiteral("file-editor-markdown"), QStringLiteral("File editor: a Markdown report rendered with a table, a quote and code"),
         [](ScreenshotStage &stage) { return ScreenshotFileEditorScenes::reach(stage, ScreenshotFileEditorScenes::Scene::Markdown); }},
        {QStringLiteral("file-editor-image"), QStringLiteral("File editor: a picture previewed"),
         [](ScreenshotStage &stage) { return ScreenshotFileEditorScenes::reach(stage, ScreenshotFileEditorScenes::Scene::Image); }},
        {QStringLiteral("file-editor-pdf"), QStringLiteral("File editor: a two-page PDF document previewed"),
         [](ScreenshotStage &stage) { return ScreenshotFileEditorScenes::reach(stage, ScreenshotFileEditorScenes::Scene::Pdf); }},
        {QStringLiteral("file-editor-unsaved"), QStringLiteral("File editor: closing unsaved edits asks to save, discard or cancel"),
         [](ScreenshotStage &stage) { return ScreenshotFileEditorScenes::reach(stage, ScreenshotFileEditorScenes::Scene::Unsaved); }},
        {QStringLiteral("help-quick-questions"), QStringLiteral("Help window: the quick questions of the status page"),
         [](ScreenshotStage &stage) { return ScreenshotHelpScenes::reach(stage, ScreenshotHelpScenes::Scene::QuickQuestions); }},
        {QStringLiteral("help-conversation"), QStringLiteral("Help window: two questions answered offline from the built-in table"),
         [](ScreenshotStage &stage) { return ScreenshotHelpScenes::reach(stage, ScreenshotHelpScenes::Scene::Conversation); }},
        {QStringLiteral("collab-empty"), QStringLiteral("Collaboration panel: no collaboration yet"),
         [](ScreenshotStage &stage) { return ScreenshotCollabScenes::reach(stage, ScreenshotCollabScenes::Scene::Empty); }},
        {QStringLiteral("collab-history"), QStringLiteral("Collaboration panel: the list of earlier collaborations"),
         [](ScreenshotStage &stage) { return ScreenshotCollabScenes::reach(stage, ScreenshotCollabScenes::Scene::History); }},
        {QStringLiteral("collab-clarifying"), QStringLiteral("Collaboration panel: the commander's questions"),
         [](ScreenshotStage &stage) { return ScreenshotCollabScenes::reach(stage, ScreenshotCollabScenes::Scene::Clarifying); }},
        {QStringLiteral("collab-approval"), QStringLiteral("Collaboration panel: the plan waiting for approval with its task cards"),
         [](ScreenshotStage &stage) { return ScreenshotCollabScenes::reach(stage, ScreenshotCollabScenes::Scene::AwaitingApproval); }},
        {QStringLiteral("collab-running"), QStringLiteral("Collaboration panel: a running plan with live task cards and the cancel-all bar"),
         [](ScreenshotStage &stage) { return ScreenshotCollabScenes::reach(stage, ScreenshotCollabScenes::Scene::Running); }},
        {QStringLiteral("collab-settings"), QStringLiteral("Collaboration panel: the commander settings popover"),
         [](ScreenshotStage &stage) { return ScreenshotCollabScenes::reach(stage, ScreenshotCollabScenes::Scene::Settings); }},
        {QStringLiteral("collab-interrupted"),
         QStringLiteral("Collaboration panel: a collaboration interrupted by a restart, with Retry and Cancel All"),
         [](ScreenshotStage &stage) { return ScreenshotCollabScenes::reach(stage, ScreenshotCollabScenes::Scene::Interrupted); }},
        {QStringLiteral("collab-completed"), QStringLiteral("Collaboration panel: the final summary"),
         [](ScreenshotStage &stage) { return ScreenshotCollabScenes::reach(stage, ScreenshotCollabScenes::Scene::Completed); }},
        {QStringLiteral("workspace-outputs"),
         QStringLiteral("Inspector file panels: the outputs tree open, an unsaved report selected; the project tree"),
         [](ScreenshotStage &stage) {
             // The file trees are shown by their own scene file; the inspector entries further
             // down show them within the window beside the chat.
             return ScreenshotWorkspaceTreeScenes::reach(stage, ScreenshotWorkspaceTreeScenes::Scene::Outputs);
         }},
        {QStringLiteral("workspace-project-rename"), QStringLiteral("Project files panel: a file renamed in place"),
         [](ScreenshotStage &stage) {
             return ScreenshotWorkspaceTreeScenes::reach(stage, ScreenshotWorkspaceTreeScenes::Scene::ProjectRename);
         }},
        {QStringLiteral("workspace-delete-confirm"), QStringLiteral("Project files panel: asking before a folder is deleted"),
         [](ScreenshotStage &stage) {
             return ScreenshotWorkspaceTreeScenes::reach(stage, ScreenshotWorkspaceTreeScenes::Scene::DeleteConfirm);
         }},
        {QStringLiteral("inspector-outputs"), QStringLiteral("Workspace inspector beside the chat: the outputs list"),
         [](ScreenshotStage &stage) { return ScreenshotInspectorScenes::reach(stage, ScreenshotInspectorScenes::Scene::Outputs); }},
        {QStringLiteral("inspector-project-files"),
         QStringLiteral("Workspace inspector: the project tree in a column beside the outputs list"),
         [](ScreenshotStage &stage) {
             return ScreenshotInspectorScenes::reach(stage, ScreenshotInspectorScenes::Scene::ProjectFiles);
         }},
        {QStringLiteral("inspector-file-link"),
         QStringLiteral("Workspace inspector: a report opened from a chat's file link across the widened inspector"),
         [](ScreenshotStage &stage) { return ScreenshotInspectorScenes::reach(stage, ScreenshotInspectorScenes::Scene::FileLink); }},
        {QStringLiteral("inspector-code-editor"),
         QStringLiteral("Workspace inspector: a code file opened from the list, in the editor over the list"),
         [](ScreenshotStage &stage) {
             return ScreenshotInspectorScenes::reach(stage, ScreenshotInspectorScenes::Scene::CodeEditor);
         }},
        {QStringLiteral("keyboard-composer"), QStringLiteral("Keyboard: Tab to the composer, type, Return sends"),
         [](ScreenshotStage &stage) {
             // The keyboard entries are checks as well as pictures: a key press that does not lead
             // where it should fails the scene with a text saying what did not happen.
             return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::SendFromComposer);
         }},
        {QStringLiteral("keyboard-switch-chat"), QStringLiteral("Keyboard: Tab into the chats, Down, Return opens the next; its focus ring"),
         [](ScreenshotStage &stage) { return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::SwitchChat); }},
        {QStringLiteral("keyboard-settings"), QStringLiteral("Keyboard: Tab to settings, Return opens the panel, Tab moves inside it"),
         [](ScreenshotStage &stage) { return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::OpenSettings); }},
        {QStringLiteral("keyboard-escape"),
         QStringLiteral("Keyboard: Esc closes the chat search, the settings panel, Help and the tray popup, focus back on the opener"),
         [](ScreenshotStage &stage) { return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::EscapeCloses); }},
        {QStringLiteral("keyboard-escape-skill"), QStringLiteral("Keyboard: Return opens a skill's card, Esc closes it, focus back on its row"),
         [](ScreenshotStage &stage) {
             return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::EscapeClosesSkillCard);
         }},
        {QStringLiteral("keyboard-escape-plugin"), QStringLiteral("Keyboard: Return opens a plugin's card, Esc closes it, focus back on its row"),
         [](ScreenshotStage &stage) {
             return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::EscapeClosesPluginCard);
         }},
        {QStringLiteral("keyboard-escape-agent"), QStringLiteral("Keyboard: Return opens an agent's card, Esc closes it, focus back on it"),
         [](ScreenshotStage &stage) {
             return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::EscapeClosesAgentCard);
         }},
        {QStringLiteral("keyboard-recommended"),
         QStringLiteral("Keyboard: the recommended-extras question holds the focus; Return and Esc answer it"),
         [](ScreenshotStage &stage) { return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::RecommendedExtras); }},
        {QStringLiteral("keyboard-sidebar-tree"),
         QStringLiteral("Keyboard: arrows walk the agents, folders and chats of the sidebar, Return opens"),
         [](ScreenshotStage &stage) { return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::SidebarTree); }},
        {QStringLiteral("keyboard-screen-focus"),
         QStringLiteral("Keyboard: the focus lands on each new page, the composer after New chat, and the settings"),
         [](ScreenshotStage &stage) { return ScreenshotKeyboardScenes::reach(stage, ScreenshotKeyboardScenes::Scene::FocusFollowsScreens); }},
    };
}

} // namespace

// The table is built on the first call and kept until the program ends. C++ makes that first build
// happen once even if two threads ask at the same time.
const QList<ScreenshotScreen> &ScreenshotScreens::all()
{
    static const QList<ScreenshotScreen> screens = makeScreens();
    return screens;
}

// Compares names exactly, with upper and lower case kept apart, and returns the first match or
// null. Names should therefore be unique, as a second entry of the same name could not be reached.
const ScreenshotScreen *ScreenshotScreens::find(const QString &name)
{
    // The pointer returned from this loop aims into the table of all(), which is constant and
    // never rebuilt, so a caller may keep it without owning it.
    for (const ScreenshotScreen &screen : all()) {
        if (screen.name == name)
            return &screen;
    }
    return nullptr;
}
