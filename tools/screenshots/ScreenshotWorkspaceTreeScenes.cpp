/*
 * Fills the agent's workspace with small files, shows the outputs and project panels on one sheet,
 * and brings one of them to the state the scene asks for. reach() takes the folder from the
 * outputs panel, seeds it before the sheet is made and waits for a known row, so the helpers act
 * on trees that are already listed. Each helper opens folders through the tree's own calls and
 * ends by waiting for an item that appears when the state is reached.
 */
#include "ScreenshotWorkspaceTreeScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"
#include "Features/WorkspaceTree/ViewModels/ProjectFilesPanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQuickItem>

namespace ScreenshotWorkspaceTreeScenes {
namespace {

using Result = ScreenshotStage::Result;

const QStringList workspaceFixture{
    QStringLiteral("AGENTS.md"),
    QStringLiteral("SOUL.md"),
    QStringLiteral("notes.md"),
    QStringLiteral("roadmap.txt"),
    QStringLiteral("weekly-summary.md"),
    QStringLiteral("q3-review.pdf"),
    QStringLiteral("outputs/standup-report.md"),
    QStringLiteral("outputs/charts/latency-figure.png"),
    QStringLiteral("outputs/release.patch"),
    QStringLiteral("outputs/build.log"),
    QStringLiteral("src/app.py"),
    QStringLiteral("src/config.yml"),
    QStringLiteral("src/data.json"),
    QStringLiteral("src/server.ts"),
    QStringLiteral("drafts/launch-post.md"),
    QStringLiteral("drafts/ideas.txt"),
    QStringLiteral("node_modules/left-pad/index.js"),
};

// Creates each entry's parent folder first, so the list needs no order:
// outputs/charts/latency-figure.png makes root/outputs/charts and then the file. An existing file
// is truncated and rewritten. The first file that cannot be opened or written ends the work with
// false, leaving the earlier ones in place.
bool seed(const QString &root)
{
    for (const QString &entry : workspaceFixture) {
        const QString path = root + QLatin1Char('/') + entry;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("fixture\n") < 0)
            return false;
    }
    return true;
}

// Both panels are fed from the one WorkspaceFilePanels object, handed in as a required property,
// so what the helpers do to its view models shows up here directly.
const QByteArray sheetQml = QByteArrayLiteral(
    "import QtQuick\n"
    "import Zorvath.DesignSystem\n"
    "import Zorvath.Features.WorkspaceTree\n"
    "Rectangle {\n"
    "    id: sheet\n"
    "    required property WorkspaceFilePanels panels\n"
    "    anchors.fill: parent\n"
    "    color: AppAppearance.windowBackgroundColor\n"
    "    component PanelCard: Rectangle {\n"
    "        height: parent.height\n"
    "        radius: Units.radiusL\n"
    "        color: AppAppearance.controlBackgroundColor\n"
    "        border.color: AppAppearance.separatorColor\n"
    "        clip: true\n"
    "    }\n"
    "    Row {\n"
    "        anchors.fill: parent\n"
    "        anchors.margins: Units.spacingXL\n"
    "        spacing: Units.spacingXL\n"
    "        PanelCard {\n"
    "            width: 300\n"
    "            WorkspaceFilePanel { anchors.fill: parent; anchors.margins: Units.spacingXS; panel: sheet.panels.outputs }\n"
    "        }\n"
    "        PanelCard {\n"
    "            width: 340\n"
    "            ProjectFilesPanel { anchors.fill: parent; anchors.margins: Units.spacingXS; panel: sheet.panels.projectFiles }\n"
    "        }\n"
    "    }\n"
    "}\n");

QCoro::Task<Result> showOutputs(ScreenshotStage &stage, WorkspaceFilePanelViewModel *outputs, const QString &root)
{
    WorkspaceFileTree *tree = outputs->tree();
    // The parent is opened before the child, and the row awaited below lies in the inner folder,
    // so its appearance shows that both are open.
    tree->activate(root + QStringLiteral("/outputs"), true);
    tree->activate(root + QStringLiteral("/outputs/charts"), true);
    // The unsaved state is set on the view model itself; no editor is opened and the file on disk
    // is unchanged.
    outputs->setEditingFilePath(root + QStringLiteral("/outputs/standup-report.md"));
    outputs->setEditingFileDirty(true);
    auto listed = stage.waitForItem(QStringLiteral("workspaceFileRow-latency-figure.png"));
    co_return co_await std::move(listed);
}

QCoro::Task<Result> showRename(ScreenshotStage &stage, WorkspaceFileTree *tree, const QString &root)
{
    // config.yml lies inside src, so the folder is opened first to give the file a row where the
    // text field can appear.
    tree->activate(root + QStringLiteral("/src"), true);
    tree->beginRename(root + QStringLiteral("/src/config.yml"));
    auto renaming = stage.waitForItem(QStringLiteral("commitTextField"));
    co_return co_await std::move(renaming);
}

QCoro::Task<Result> showDeleteConfirm(ScreenshotStage &stage, WorkspaceFileTree *tree, const QString &root)
{
    tree->activate(root + QStringLiteral("/drafts"), true);
    // Asks for the deletion and stops at the question: nothing here confirms it, so the folder is
    // still there in the picture.
    tree->requestDelete(root + QStringLiteral("/drafts"));
    auto asking = stage.waitForItem(QStringLiteral("workspaceFileDeleteConfirm"));
    co_return co_await std::move(asking);
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto signingIn = stage.signInToDashboard();
    const Result shown = co_await std::move(signingIn);
    if (!shown)
        co_return shown;

    WorkspaceFilePanels *panels = stage.app()->services()->workspaceFilePanels();
    const QString root = panels->outputs()->root().path;
    // The empty test has to come first: with an empty root, seed() would build paths such as
    // /AGENTS.md and write at the top of the file system.
    if (root.isEmpty() || !seed(root))
        co_return std::unexpected(QStringLiteral("could not seed the agent workspace %1").arg(root));
    const auto sheet = stage.showSheet(sheetQml, {{QStringLiteral("panels"), QVariant::fromValue(panels)}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    // weekly-summary.md lies at the top level, so its row appears without any folder being opened
    // and shows that the first listing is done.
    auto listing = stage.waitForItem(QStringLiteral("workspaceFileRow-weekly-summary.md"));
    const Result listed = co_await std::move(listing);
    if (!listed)
        co_return listed;

    WorkspaceFileTree *projectTree = panels->projectFiles()->tree();
    // Just the chosen helper is called. The outputs scene works on the outputs panel's tree, the
    // other two on the project tree, and any value besides the first two falls to the delete
    // question.
    auto showing = scene == Scene::Outputs         ? showOutputs(stage, panels->outputs(), root)
                   : scene == Scene::ProjectRename ? showRename(stage, projectTree, root)
                                                   : showDeleteConfirm(stage, projectTree, root);
    co_return co_await std::move(showing);
}

void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("workspace-outputs"),
                 QStringLiteral("Inspector file panels: the outputs tree open, an unsaved report selected; the project tree"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Outputs);
                 });
    registry.add(QStringLiteral("workspace-project-rename"), QStringLiteral("Project files panel: a file renamed in place"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::ProjectRename);
                 });
    registry.add(QStringLiteral("workspace-delete-confirm"), QStringLiteral("Project files panel: asking before a folder is deleted"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::DeleteConfirm);
                 });
}

} // namespace ScreenshotWorkspaceTreeScenes
