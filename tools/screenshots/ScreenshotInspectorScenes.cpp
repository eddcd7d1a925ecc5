/*
 * Shows the workspace inspector beside the chat, over an agent workspace filled with fixture
 * files. Every scene installs the core, signs in to the dashboard, clears open edits in the file
 * trees, seeds the workspace and opens the inspector column. From there the scenes part: a linked
 * file is shown at once, while the others wait for the outputs list and may then open the project
 * tree or a code file. Each ends by waiting for one named item and for the window to be still.
 */
#include "ScreenshotInspectorScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorPaneViewModel.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"
#include "Features/WorkspaceTree/ViewModels/ProjectFilesPanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace ScreenshotInspectorScenes {
namespace {

using Result = ScreenshotStage::Result;

// Paths are relative to the workspace root. The report and src/app.py are also named in reach, and
// the rows it waits for carry the names used here, so a renamed entry has to change there too.
const QList<std::pair<QString, QByteArray>> inspectorFixture{
    {QStringLiteral("outputs/standup-report.md"),
     "# Stand-up report\n\nShipped the **latency dashboard** and the release notes.\n\n"
     "| Area | Status |\n|---|---|\n| API | done |\n| Docs | in review |\n\n> Next: the load test on Friday.\n"},
    {QStringLiteral("outputs/build.log"), "build ok\n"},
    {QStringLiteral("outputs/release.patch"), "--- a/app.py\n+++ b/app.py\n"},
    {QStringLiteral("notes.md"), "# Notes\n"},
    {QStringLiteral("src/app.py"),
     "import json\n\n\ndef load(path):\n    \"\"\"Read the settings.\"\"\"\n    with open(path) as f:\n"
     "        return json.load(f)\n\n\nif __name__ == \"__main__\":\n    print(load(\"config.json\"))\n"},
    {QStringLiteral("src/config.yml"), "port: 8080\n"},
    {QStringLiteral("drafts/launch-post.md"), "# Launch\n"},
};

// Overwrites files that exist, so the scenes can run one after another on the same workspace. It
// stops at the first file that fails and leaves the ones already written in place.
bool seed(const QString &root)
{
    for (const auto &[entry, content] : inspectorFixture) {
        const QString path = root + QLatin1Char('/') + entry;
        // Makes the entry's parent folder, for example root/src for src/app.py; mkpath also
        // succeeds when the folder is already there.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0)
            return false;
    }
    return true;
}

// The column counts as open only when it is expanded and neither animation is running, so that no
// later step or grab meets it half way. The window state is read only while the dashboard still
// exists; without it the condition stays false.
QCoro::Task<Result> waitForColumn(ScreenshotStage &stage, QPointer<DashboardViewModel> dashboard)
{
    auto settling = stage.waitUntil(
        [dashboard, state = stage.app()->services()->windowState()] {
            const InspectorColumnState *column = dashboard ? state->inspector() : nullptr;
            return column && column->isExpanded() && !column->isOpening() && !column->isClosing();
        },
        QStringLiteral("the inspector column to open"));
    co_return co_await std::move(settling);
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    // The core has to be in place before the sign-in, and the services used below are read only
    // after the dashboard is reached.
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto signingIn = stage.signInToDashboard();
    const Result shown = co_await std::move(signingIn);
    if (!shown)
        co_return shown;

    AppServices *services = stage.app()->services();
    QPointer<DashboardViewModel> dashboard = services->dashboardViewModel();
    const DashboardWindow &parts = services->dashboardWindow();
    WorkspaceFilePanelViewModel *outputs = services->workspaceFilePanels()->outputs();
    // The trees outlive a scene: a question or an edit left open by the scene before goes.
    for (WorkspaceFileTree *tree : {outputs->tree(), services->workspaceFilePanels()->projectFiles()->tree()}) {
        tree->cancelDelete();
        tree->cancelRename();
        tree->cancelNewItem();
    }
    // The check for an empty root comes first, since seed would otherwise build paths such as
    // /outputs/build.log at the top of the file system.
    const QString root = outputs->root().path;
    if (root.isEmpty() || !seed(root))
        co_return std::unexpected(QStringLiteral("could not seed the agent workspace %1").arg(root));

    // The list was made with the window, before the seeding: it lists again.
    outputs->tree()->shown();

    if (scene == Scene::FileLink) {
        // As a chat's file link asks: the closed inspector opens with the file alone.
        parts.windowState->previewFileInInspector(root + QStringLiteral("/outputs/standup-report.md"));
    } else {
        parts.windowState->inspector()->reveal();
    }
    // The rows and panels awaited below belong to the column, so it has to finish opening first.
    auto opening = waitForColumn(stage, dashboard);
    const Result opened = co_await std::move(opening);
    if (!opened)
        co_return opened;

    WorkspaceInspectorPaneViewModel *pane = services->inspectorPane();
    // Holds the name of the item that proves the scene is ready. The file link scene keeps this
    // first value, as its preview opens without the list.
    QString awaited = QStringLiteral("fileEditorPanel");
    if (scene != Scene::FileLink) {
        // The row of the outputs folder shows that the tree has listed the seeded files; only then
        // is there a folder to expand.
        auto listing = stage.waitForItem(QStringLiteral("workspaceFileRow-outputs"));
        const Result listed = co_await std::move(listing);
        if (!listed)
            co_return listed;
        // Opens the folders above the report, here outputs, so that the report gets a row of its
        // own. The plain outputs scene waits for that row.
        outputs->tree()->expandAncestors(root + QStringLiteral("/outputs/standup-report.md"));
        awaited = QStringLiteral("workspaceFileRow-standup-report.md");
    }
    // These two scenes add one more action on top of the expanded list and await its panel in
    // place of the report's row. The project files call is a toggle, so it counts on that panel
    // being hidden at this point.
    if (scene == Scene::ProjectFiles) {
        pane->toggleWorkspaceProjectFiles();
        awaited = QStringLiteral("projectFilesPanel");
    } else if (scene == Scene::CodeEditor) {
        pane->openWorkspaceFile(root + QStringLiteral("/src/app.py"), false, PreviewDismissal::FileList);
        awaited = QStringLiteral("fileEditorPanel");
    }
    // One wait serves all scenes: the report's row for the outputs, projectFilesPanel for the
    // project tree, and fileEditorPanel for the file link and the code editor.
    auto showing = stage.waitForItem(awaited);
    const Result showed = co_await std::move(showing);
    if (!showed)
        co_return showed;
    co_return co_await stage.waitForStillness();
}

// The names given here identify the scenes in the registry, and the lambdas pass a fixed scene to
// reach without capturing anything.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("inspector-outputs"), QStringLiteral("Workspace inspector beside the chat: the outputs list"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Outputs); });
    registry.add(QStringLiteral("inspector-project-files"),
                 QStringLiteral("Workspace inspector: the project tree in a column beside the outputs list"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::ProjectFiles);
                 });
    registry.add(QStringLiteral("inspector-file-link"),
                 QStringLiteral("Workspace inspector: a report opened from a chat's file link across the widened inspector"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::FileLink); });
    registry.add(QStringLiteral("inspector-code-editor"),
                 QStringLiteral("Workspace inspector: a code file opened from the list, in the editor over the list"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::CodeEditor);
                 });
}

} // namespace ScreenshotInspectorScenes
