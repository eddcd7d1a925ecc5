/*
 * Brings the budget page up with known figures and, for the second scene, opens its add sheet. The
 * data goes in as files: an identity file for the main agent, the budget rules, and one session
 * record for three of the agents. They are written after the core is installed and before sign-in,
 * so they are in place when the dashboard starts. From there the code drives the live view model
 * and waits on what the page shows, and the first step that fails ends the scene with its error.
 */
#include "ScreenshotBudgetScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Budget/Services/BudgetMonitor.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

namespace ScreenshotBudgetScenes {
namespace {

using Result = ScreenshotStage::Result;

// Replaces the agent's sessions file with a single session under the key "agent:<id>:main". The
// total is computed from the two counts, so it cannot disagree with them: 300,000 in and 120,000
// out give 420,000.
void writeSessions(const QString &agentId, qint64 input, qint64 output)
{
    const QJsonObject entry{{QStringLiteral("sessionId"), agentId + QStringLiteral("-1")},
                            {QStringLiteral("inputTokens"), input},
                            {QStringLiteral("outputTokens"), output},
                            {QStringLiteral("totalTokens"), input + output},
                            {QStringLiteral("updatedAt"), 1765000000000.0}};
    AtomicJsonFile::write(HomeDirectory::orvaneFilePath(QStringLiteral("agents/%1/sessions/sessions.json").arg(agentId)),
                          QJsonObject{{QStringLiteral("agent:%1:main").arg(agentId), entry}});
}

// The main agent's name, so the rule made for it and the add sheet's picker say the same.
void nameMainAgent()
{
    const QString folder = AgentWorkspaceLocator::resolve(QStringLiteral("main"));
    // QFile does not create missing folders, so the workspace folder has to exist before the
    // identity file is opened.
    QDir().mkpath(folder);
    QFile identity(QDir(folder).filePath(QStringLiteral("IDENTITY.md")));
    if (identity.open(QIODevice::WriteOnly | QIODevice::Truncate))
        identity.write("# IDENTITY.md\n\n- **Name:** Main\n");
}

// The usage is chosen against the rules. Writer has used 420,000 of 500,000, which is 84 percent,
// and Coder 260,000 of 200,000, which is 130 percent. With Main's 1,200,000 the three add up to
// 1,880,000 of the global 2,500,000, about 75 percent. Changing a count here moves both an agent's
// row and the global one.
void seedBudgets()
{
    nameMainAgent();
    BudgetConfig config;
    config.rules = {
        BudgetRule{QStringLiteral("global"), BudgetScope::Global, QStringLiteral("Global"), 2'500'000, 0, 0.8, true},
        BudgetRule{QStringLiteral("main"), BudgetScope::Agent, QStringLiteral("Main"), 0, 0, 0.8, true},
        BudgetRule{QStringLiteral("writer"), BudgetScope::Agent, QStringLiteral("Writer"), 500'000, 0, 0.8, true},
        BudgetRule{QStringLiteral("coder"), BudgetScope::Agent, QStringLiteral("Coder"), 200'000, 0, 0.8, true},
        BudgetRule{QStringLiteral("research"), BudgetScope::Agent, QStringLiteral("Research assistant with a long name"),
                   1'500, 0, 0.8, false},
    };
    AtomicJsonFile::writeBytes(HomeDirectory::orvaneFilePath(QStringLiteral("budgets.json")), config.encode());
    writeSessions(QStringLiteral("main"), 820'000, 380'000);
    writeSessions(QStringLiteral("writer"), 300'000, 120'000);
    writeSessions(QStringLiteral("coder"), 190'000, 70'000);
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    seedBudgets();
    auto showing = stage.signInToDashboard();
    const Result shown = co_await std::move(showing);
    if (!shown)
        co_return shown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    // Coder is seeded over its budget, so the notifier is taken away before the page is opened.
    parts.budgets->service()->setNotifier(nullptr);
    dashboard->selectTab(DashboardTab::Budget);
    QQuickWindow *window = stage.window();
    // Five rules are seeded and one is disabled, which leaves four snapshots to wait for. A rule
    // added or enabled in seedBudgets must change this number too, or the wait cannot succeed. The
    // QPointer turns null if the monitor is destroyed while the wait is running.
    auto loaded = stage.waitUntil(
        [budgets = QPointer(parts.budgets), window] {
            return budgets && budgets->snapshots().size() == 4 && !budgets->isLoading()
                   && ScreenshotStage::isShown(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("budgetTabView")))
                   && ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("budgetRulesSection"));
        },
        QStringLiteral("the budget page to load its usage"));
    const Result ready = co_await std::move(loaded);
    if (!ready || scene == Scene::Page)
        co_return ready;
    QQuickItem *addButton = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("addRuleButton"));
    if (!addButton)
        co_return std::unexpected(QStringLiteral("the budget page has no add button"));
    // Emits the button's signal by name, so no mouse position or event is needed.
    QMetaObject::invokeMethod(addButton, "clicked");
    // The wait above has already found the rules section, so its result is used directly. The
    // sheet is looked up among the section's QObject children, which also finds objects that are
    // not visual items.
    QObject *sheet = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("budgetRulesSection"))
                         ->findChild<QObject *>(QStringLiteral("addBudgetRuleSheet"));
    if (!sheet)
        co_return std::unexpected(QStringLiteral("the budget page has no add sheet"));
    // Finding the sheet does not mean it is open, so the scene ends when its own property says so.
    auto opened = stage.waitUntil([sheet] { return sheet->property("opened").toBool(); },
                                  QStringLiteral("the add rule sheet to open"));
    co_return co_await std::move(opened);
}

void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("budget"),
                 QStringLiteral("Budget page: global usage, agents within, near and over their budgets, the rules with one disabled"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Page); });
    registry.add(QStringLiteral("budget-add-rule"), QStringLiteral("Budget page: the add rule sheet, its first agent already taken"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::AddRuleSheet);
                 });
}

} // namespace ScreenshotBudgetScenes
