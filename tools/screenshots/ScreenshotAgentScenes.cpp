/*
 * Brings the app to the agent screens that a screenshot run can ask for. registerScenes() ties
 * each scene name to a coroutine. The persona, agents and settings scenes go through reach(),
 * which prepares a signed-in dashboard with agents and then opens one page; the two catalogue
 * scenes show a sheet of their own without that preparation. A failed Result ends the scene and is
 * passed up as it is. Progress is judged by waiting for items with given object names, so those
 * names must match the QML.
 */
#include "ScreenshotAgentScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Features/Agents/Core/AgentSettingsEditor.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Core/SelectedAgentSettings.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>

namespace ScreenshotAgentScenes {
namespace {

using Result = ScreenshotStage::Result;

const char identityText[] = "# IDENTITY.md\n\n"
                            "- **Name:** Nova\n"
                            "- **Creature:** A curious fox spirit who lives in the terminal\n"
                            "- **Vibe:** Calm, precise and a little playful\n"
                            "- **Emoji:** 🦊\n";
const char soulText[] = "# SOUL.md\n\n"
                        "## Core truths\n\n"
                        "Be **genuinely helpful**, not performatively helpful. Skip the filler and *just help*.\n\n"
                        "1. Have opinions, and say when you are unsure.\n"
                        "2. Read the `workspace` before asking.\n"
                        "3. Earn trust through competence.\n\n"
                        "> Private things stay private.\n\n"
                        "```\norvane agents list --json\n```\n\n"
                        "- Respect the user's time\n- Leave things better than you found them\n";
const char userText[] = "# USER.md\n\n- **Name:** Lin\n- **Timezone:** Asia/Shanghai\n- Prefers short answers with examples.\n";
const char memoryText[] = "# MEMORY.md\n\n## 2026-12-12\n\n- Planned the Hangzhou weekend trip.\n"
                          "- Lin likes tea houses near Longjing village.\n";

// Uses the same locator that createSubAgents() gives its creator, so both agree on where an
// agent's folder is. An existing file is replaced, not appended to.
void writeWorkspaceFile(const QString &agentId, const QString &name, const QByteArray &content)
{
    const QString folder = AgentWorkspaceLocator::resolve(agentId);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

// The main agent is not among those made by createSubAgents(), so its files are written directly.
// SOUL.md is the one to keep: three scenes wait for an item named after it.
void writeMainPersona()
{
    const QString main = QStringLiteral("main");
    writeWorkspaceFile(main, QStringLiteral("IDENTITY.md"), identityText);
    writeWorkspaceFile(main, QStringLiteral("SOUL.md"), soulText);
    writeWorkspaceFile(main, QStringLiteral("USER.md"), userText);
    writeWorkspaceFile(main, QStringLiteral("MEMORY.md"), memoryText);
    writeWorkspaceFile(main, QStringLiteral("AGENTS.md"), "# AGENTS.md\n\nWork in the workspace; ask before deleting.\n");
    writeWorkspaceFile(main, QStringLiteral("TOOLS.md"), "# TOOLS.md\n\n- Browser\n- Terminal\n");
}

// Four sub-agents made through the core's CLI, as the agents page makes them.
QCoro::Task<Result> createSubAgents(ScreenshotStage &stage)
{
    struct NewAgent
    {
        QString id;
        QString name;
        QString division;
    };
    // These ids are used again further down: the agents page waits for the designer's card and
    // opens the writer, and the persona settings list waits for the writer's card. A changed id
    // has to be changed there too.
    const QList<NewAgent> agents{{QStringLiteral("writer"), QStringLiteral("Quill"), QStringLiteral("Marketing")},
                                 {QStringLiteral("researcher"), QStringLiteral("Scout"), QStringLiteral("Academic")},
                                 {QStringLiteral("reviewer"), QStringLiteral("Code Reviewer"), QStringLiteral("Engineering")},
                                 {QStringLiteral("designer"), QStringLiteral("Pixel"), QStringLiteral("Design")}};
    // Lives in this coroutine's frame, so it outlasts each awaited creation and can still supply
    // the error text after a refusal.
    SubAgentsViewModel creator(stage.app()->services()->orvaneService(),
                               [](const QString &agentId) { return AgentWorkspaceLocator::resolve(agentId); },
                               DashboardViewModel::internalAgentIds);
    // Creates one agent at a time, in list order. The first refusal ends the loop and leaves the
    // agents made before it in place.
    for (const NewAgent &agent : agents) {
        auto creating = creator.createAgent(agent.id, agent.name, QString(), agent.division);
        if (!co_await std::move(creating))
            co_return std::unexpected(QStringLiteral("the stand-in core refused agent %1: %2").arg(agent.id, creator.lastActionError()));
    }
    co_return Result{};
}

// Opens a Markdown file card, so the screen shows its preview.
void expandEditor(ScreenshotStage &stage, const QString &name)
{
    // A missing editor is passed over without an error, so callers first wait until an item of
    // this name exists.
    if (QQuickItem *editor = ScreenshotStage::itemNamed(stage.window()->contentItem(), name))
        editor->setProperty("isExpanded", true);
}

// The order matters: creating sub-agents needs the installed core, and the files and agents are in
// place before sign-in, so they exist by the time the dashboard is shown. The stage is held by
// reference across every wait and must outlive the task.
QCoro::Task<Result> reachDashboardWithAgents(ScreenshotStage &stage)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    writeMainPersona();
    auto creating = createSubAgents(stage);
    const Result created = co_await std::move(creating);
    if (!created)
        co_return created;
    auto showing = stage.signInToDashboard();
    co_return co_await std::move(showing);
}

QCoro::Task<Result> showPersonaPage(ScreenshotStage &stage)
{
    stage.app()->services()->dashboardViewModel()->selectTab(DashboardTab::Persona);
    // This wait has to come before the page is looked up, because the pointer found is used at
    // once.
    auto waiting = stage.waitForItem(QStringLiteral("identityName"));
    const Result shown = co_await std::move(waiting);
    if (!shown)
        co_return shown;
    // SOUL.md, open in its preview.
    ScreenshotStage::itemNamed(stage.window()->contentItem(), QStringLiteral("personaPage"))->setProperty("expandedFile", 1);
    // The index 1 set above and the file name here must mean the same entry; if the page listed
    // its files in another order, the index would have to follow.
    auto opening = stage.waitForItem(QStringLiteral("persona-detail-SOUL.md"));
    co_return co_await std::move(opening);
}

// Opens the writer's details for Scene::Agents and the create sheet for any other value it is
// given.
QCoro::Task<Result> showAgentsPage(ScreenshotStage &stage, Scene scene)
{
    stage.app()->services()->dashboardViewModel()->selectTab(DashboardTab::SubAgents);
    // The designer is the last agent created, so its card shows that the list reaches the end of
    // what createSubAgents() made.
    auto listing = stage.waitForItem(QStringLiteral("agentCard-designer"));
    const Result listed = co_await std::move(listing);
    if (!listed)
        co_return listed;
    QQuickItem *page = ScreenshotStage::itemNamed(stage.window()->contentItem(), QStringLiteral("subAgentsPage"));
    if (scene == Scene::Agents) {
        QObject *pageModel = page->property("page").value<QObject *>();
        // The method is called by name, so the compiler checks neither the name nor the argument
        // type. The wait that follows is what tells whether the details opened.
        QMetaObject::invokeMethod(pageModel, "toggle", Q_ARG(QString, QStringLiteral("writer")));
        auto opening = stage.waitForItem(QStringLiteral("detail-writer"));
        co_return co_await std::move(opening);
    }
    // Looked up as a plain QObject in the page's object tree, since itemNamed() returns only
    // QQuickItem pointers and a sheet need not be one.
    QObject *sheet = page->findChild<QObject *>(QStringLiteral("createAgentSheet"));
    QMetaObject::invokeMethod(sheet, "open");
    auto opening = stage.waitForItem(QStringLiteral("agentIdField"));
    const Result opened = co_await std::move(opening);
    if (!opened)
        co_return opened;
    // Safe to look up only after the wait above, as both fields are used without a check. The same
    // text goes into both, so the id field shows a value with a space and capitals.
    ScreenshotStage::itemNamed(stage.window()->contentItem(), QStringLiteral("agentIdField"))->setProperty("text", QStringLiteral("Data Bot"));
    ScreenshotStage::itemNamed(stage.window()->contentItem(), QStringLiteral("displayNameField"))->setProperty("text", QStringLiteral("Data Bot"));
    // The scene is complete only once the model picker is there too, so filling in the fields does
    // not end it.
    auto loadingModels = stage.waitForItem(QStringLiteral("createModelPicker"));
    co_return co_await std::move(loadingModels);
}

QCoro::Task<Result> showAgentSettingsPanel(ScreenshotStage &stage)
{
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    dashboard->selectTab(DashboardTab::Chat);
    // The editor is pointed at the main agent before the panel opens, so the panel has its agent
    // from the start.
    parts.selectedAgent->editor()->openAgent(QStringLiteral("main"));
    dashboard->setAgentSettingsOpen(true);
    QQuickWindow *window = stage.window();
    // Polls until the slide has ended. With a parent 1200 wide and a panel 360 wide, the panel is
    // settled at x = 840, since 840 + 360 - 1200 = 0, and the chat must then end at 840 as well.
    // At x = 900 the first difference is 60, so the wait goes on. The chat's edge is compared with
    // the panel's x directly, which holds only while their parents start at the same place.
    auto waiting = stage.waitUntil(
        [window] {
            // Looked up afresh on each check, because the items may not exist yet when polling
            // begins.
            QQuickItem *panel = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("agentSettingsPanel"));
            QQuickItem *editor = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("settingsEditor-SOUL.md"));
            QQuickItem *chat = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("chatPage"));
            // Settled at the trailing edge, the chat ending where the panel begins.
            return panel && editor && chat && panel->isVisible() && panel->parentItem()
                && qAbs(panel->x() + panel->width() - panel->parentItem()->width()) < 0.5
                && qAbs(chat->x() + chat->width() - panel->x()) < 0.5;
        },
        QStringLiteral("the agent settings panel to slide in beside the chat with its editors"));
    const Result shown = co_await std::move(waiting);
    if (shown)
        expandEditor(stage, QStringLiteral("settingsEditor-SOUL.md"));
    co_return shown;
}

QCoro::Task<Result> showPersonaSettingsList(ScreenshotStage &stage)
{
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    // The editor is a required property, so the sheet cannot be created without the value in the
    // map below, and the map's key must equal the property name in the QML text. The list is then
    // shown alone in a sheet, with the same editor object that the dashboard's selected agent
    // uses.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Agents\n"
                                                         "Rectangle {\n"
                                                         "    id: sheet\n"
                                                         "    required property AgentSettingsEditor editor\n"
                                                         "    anchors.fill: parent\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    Flickable {\n"
                                                         "        anchors.fill: parent\n"
                                                         "        anchors.margins: Units.spacingXL\n"
                                                         "        contentHeight: list.implicitHeight\n"
                                                         "        clip: true\n"
                                                         "        AgentPersonaSettingsList { id: list; width: parent.width; editor: sheet.editor }\n"
                                                         "    }\n"
                                                         "}\n"),
                                       {{QStringLiteral("editor"), QVariant::fromValue(parts.selectedAgent->editor())}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    // The writer comes from createSubAgents(), so its card shows that the list holds more than the
    // main agent.
    auto listing = stage.waitForItem(QStringLiteral("personaAgentCard-writer"));
    const Result listed = co_await std::move(listing);
    if (!listed)
        co_return listed;
    QQuickItem *list = ScreenshotStage::itemNamed(*sheet, QStringLiteral("agentPersonaSettingsList"));
    // A false result means the call could not be made, for instance after the method was renamed,
    // and the scene stops here with a clear message. A true result says only that the call went
    // out; the wait below confirms that the editor appeared.
    if (!QMetaObject::invokeMethod(list, "toggleAgent", Q_ARG(QString, QStringLiteral("main"))))
        co_return std::unexpected(QStringLiteral("the persona settings list did not open the main agent"));
    auto opening = stage.waitForItem(QStringLiteral("personaEditor-SOUL.md"));
    const Result opened = co_await std::move(opening);
    if (opened)
        expandEditor(stage, QStringLiteral("personaEditor-SOUL.md"));
    co_return opened;
}

// The catalogue page, with one entry installed and, for the detail scene, the
// design agent's page open, over a catalogue state of its own.
QCoro::Task<Result> showMarketplace(ScreenshotStage &stage, bool withDetail)
{
    // Made before the view model, so the folder is there whenever the model looks for installed
    // agents. No agent is created through the core for this scene.
    QDir().mkpath(HomeDirectory::orvaneFilePath(QStringLiteral("agents/frontend-developer/agent")));
    auto *marketplace = new MarketplaceViewModel(stage.app()->services()->orvaneService(), &MarketplaceCatalog::shared,
                                                 {}, stage.app());
    // Set before the sheet is created, so the overlay binds to a model that already has its detail
    // entry.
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
    // No sheet was made that could read the model, so it can be deleted here. The later returns
    // leave it alone, because by then the sheet refers to it.
    if (!sheet) {
        delete marketplace;
        co_return std::unexpected(sheet.error());
    }
    // Checked before the wait, since the condition below uses the overlay on each poll without a
    // check of its own.
    if (!(*sheet)->findChild<QQuickItem *>(QStringLiteral("marketplaceDetailOverlay")))
        co_return std::unexpected(QStringLiteral("the catalogue sheet has no detail overlay"));
    // Kept until the app ends: the sheet's bindings never read a deleted model.
    QQuickItem *sheetItem = *sheet;
    auto *overlay = sheetItem->findChild<QQuickItem *>(QStringLiteral("marketplaceDetailOverlay"));
    auto waiting = stage.waitUntil(
        [sheetItem, overlay, withDetail] {
            // The overlay eases in and out; the picture waits for it to settle.
            const bool settled = withDetail ? overlay->isVisible() && overlay->opacity() == 1.0 : !overlay->isVisible();
            // The height keeps the plain scene waiting: a hidden overlay alone would meet the
            // condition before the sheet has any size. In the detail scene an opacity of 0.98
            // still counts as moving, as only exactly 1.0 passes.
            return sheetItem->height() > 0 && settled;
        },
        QStringLiteral("the catalogue page to be laid out"));
    co_return co_await std::move(waiting);
}

} // namespace

// The shared route for scenes that need the dashboard. Each call prepares everything from the
// start, so no scene relies on another having run before it.
QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    auto reaching = reachDashboardWithAgents(stage);
    const Result reached = co_await std::move(reaching);
    if (!reached)
        co_return reached;
    // Done after sign-in and before the page opens, so the create sheet appears with the gateway
    // already settled. The other scenes skip this step.
    if (scene == Scene::AgentsCreate) {
        auto stopping = stage.settleGatewayStopped();
        const Result stopped = co_await std::move(stopping);
        if (!stopped)
            co_return stopped;
    }
    // Only the branch that matches is evaluated, so a single page is opened. A scene not named
    // here falls through to showAgentsPage(), so a new one needs its own branch unless that page
    // handles it.
    auto showing = scene == Scene::Persona                ? showPersonaPage(stage)
                   : scene == Scene::AgentSettingsPanel   ? showAgentSettingsPanel(stage)
                   : scene == Scene::PersonaSettingsList  ? showPersonaSettingsList(stage)
                                                          : showAgentsPage(stage, scene);
    co_return co_await std::move(showing);
}

void registerScenes(ScreenshotSceneRegistry &registry)
{
    // The catalogue lambdas are coroutines themselves and capture nothing. Captures would live in
    // the lambda object and not in the coroutine's frame, and would dangle if the lambda were
    // destroyed during a wait.
    registry.add(QStringLiteral("agents-market"), QStringLiteral("Agent catalogue: divisions with cards, one agent installed"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarketplace(stage, false); });
    registry.add(QStringLiteral("agents-market-detail"), QStringLiteral("Agent catalogue: the design agent's detail page"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarketplace(stage, true); });
    // From here on the lambdas are plain functions that pass back the task from reach(), which
    // carries its own copy of the scene value.
    registry.add(QStringLiteral("persona"), QStringLiteral("Persona page: identity card, four files two to a row, SOUL.md open"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Persona); });
    registry.add(QStringLiteral("agents"), QStringLiteral("Agents page: five cards, the writer's detail panel under its row"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Agents); });
    registry.add(QStringLiteral("agents-create"), QStringLiteral("Agents page: the create-agent sheet with a typed id"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::AgentsCreate); });
    registry.add(QStringLiteral("agent-settings-panel"), QStringLiteral("Chat page: the main agent's settings panel at its edge"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::AgentSettingsPanel);
                 });
    registry.add(QStringLiteral("persona-settings-list"), QStringLiteral("Persona settings: one card per agent, the main agent open"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::PersonaSettingsList);
                 });
}

} // namespace ScreenshotAgentScenes
