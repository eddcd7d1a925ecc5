/*
 * Puts the file editor into the states its screenshots need: a scene writes a fixture file, opens
 * it through the application's own editor view model and shows that editor's panel in a sheet on
 * the stage. All scenes go through reach, which writes, opens, waits for loading, adjusts the
 * panel, shows the sheet and then polls for a sign that fits the scene. The view model comes from
 * the app's services and is handed to the sheet, so edits made on the panel beforehand are what
 * the sheet displays. The first failing step ends the scene with its error.
 */
#include "ScreenshotFileEditorScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Features/FileEditor/ViewModels/FileEditorClosing.h"
#include "Features/FileEditor/ViewModels/FileEditorDisplay.h"
#include "Features/FileEditor/ViewModels/FileEditorPanelViewModel.h"
#include "Features/FileEditor/ViewModels/FileEditorViewModel.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace ScreenshotFileEditorScenes {
namespace {

using Result = ScreenshotStage::Result;

// The sheet declares editor as a required property, so reach has to pass a value under exactly
// that name when it shows the sheet.
const QByteArray sheetQml = R"(
import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.FileEditor
Rectangle {
    id: sheet
    required property FileEditorViewModel editor
    anchors.fill: parent
    color: AppAppearance.controlBackgroundColor
    FileEditorPanel {
        anchors.fill: parent
        panel: sheet.editor.panel
        webContext: sheet.editor.webContext
    }
})";

// Nothing here runs this script; it is written to disk and displayed. Its docstring, decorator,
// strings, numbers and comment give the highlighter different kinds of token to colour.
const char *pythonSource =
    "\"\"\"Summarise the week's gateway logs.\"\"\"\n"
    "import json\n"
    "from pathlib import Path\n\n"
    "LEVELS = (\"info\", \"warn\", \"error\")\n\n\n"
    "@dataclass\n"
    "class Summary:\n"
    "    counts: dict\n"
    "    slowest_ms: float = 0.0\n\n\n"
    "def summarise(folder: Path) -> Summary:\n"
    "    counts = {level: 0 for level in LEVELS}\n"
    "    slowest = 0.0\n"
    "    for line in folder.joinpath(\"gateway.log\").read_text().splitlines():\n"
    "        # Lines look like: 2026-12-12T18:21:47Z [chat] WARN slow (2.5 s)\n"
    "        level = line.split(\" \")[2].lower() if line.count(\" \") > 2 else \"info\"\n"
    "        if level in counts:\n"
    "            counts[level] += 1\n"
    "        if \"slow\" in line:\n"
    "            slowest = max(slowest, float(line.rsplit(\"(\", 1)[1].split()[0]) * 1000)\n"
    "    return Summary(counts, slowest)\n\n\n"
    "if __name__ == \"__main__\":\n"
    "    print(json.dumps(summarise(Path.home() / \".orvane/logs\").counts, indent=2))\n";

// Covers the block types the preview should render: headings, a table with left and right aligned
// columns, a quote, a list, a fenced code block and a link.
const char *markdownSource =
    "# Weekly report\n\n"
    "The gateway ran **all week** with two short restarts; the *slowest* answer took `2.5 s`.\n\n"
    "## Numbers\n\n"
    "| Agent | Runs | Tokens |\n|:---|---:|---:|\n| main | 184 | 184,320 |\n| writer | 52 | 96,750 |\n| researcher | 17 | 40,210 |\n\n"
    "> Budgets stayed below 81 % of their limits.\n\n"
    "## Next steps\n\n"
    "- Move the nightly summary to 07:30\n- Give the writer the new style guide\n- Archive the old chats\n\n"
    "```bash\norvane cron add --name daily-summary --at 07:30\n```\n\n"
    "See the [release notes](https://example.com/notes) for details.\n";

// Creates the folder on the way, since neither QFile nor the image and PDF writers make missing
// directories. The result of mkpath is not looked at here; a folder that could not be made shows
// up as a failed write in the caller.
QString workspaceFile(const QString &name)
{
    const QString folder = HomeDirectory::filePath(QStringLiteral("Workspace/reports"));
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Opening with WriteOnly truncates an existing file, so a repeated run starts from the same
// content. A write that stores fewer bytes than given counts as a failure too.
Result writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return std::unexpected(QStringLiteral("could not write the fixture %1").arg(path));
    return {};
}

// The file format follows from the suffix of the path, as save is given no format. The gradient
// covers the whole rectangle, which matters because a new QImage starts with uninitialised pixels.
Result writePicture(const QString &path)
{
    QImage picture(960, 600, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 960, 600);
    gradient.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    gradient.setColorAt(1, QColor(0x00, 0xd2, 0xff));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    // Each value is a bar height in pixels, measured up from a common base at y = 520. The last
    // bar, 420 high with i = 5, starts at x = 120 + 5 * 120 = 720 and y = 520 - 420 = 100, so it
    // still fits the 960 by 600 picture.
    const QList<int> bars{180, 260, 220, 340, 300, 420};
    for (int i = 0; i < bars.size(); ++i)
        painter.drawRoundedRect(QRectF(120 + i * 120, 520 - bars.at(i), 70, bars.at(i)), 8, 8);
    // Ends the painting before the image is encoded.
    painter.end();
    if (!picture.save(path))
        return std::unexpected(QStringLiteral("could not write the picture fixture %1").arg(path));
    return {};
}

// The painter is declared after the writer and so is destroyed first, which completes the document
// before the writer goes. An inactive painter means the writer could not begin, for example
// because the file cannot be opened.
Result writePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Makes one painter unit 1/96 inch. The font sizes and positions below are chosen for this
    // scale; at the much finer default resolution of QPdfWriter they would come out tiny.
    writer.setResolution(96);
    QPainter painter(&writer);
    if (!painter.isActive())
        return std::unexpected(QStringLiteral("could not write the PDF fixture %1").arg(path));
    for (int page = 1; page <= 2; ++page) {
        // On the second page the painter still holds the body font of the first, so size and
        // weight are both set again for the title and for the body.
        QFont title = painter.font();
        title.setPixelSize(32);
        title.setBold(true);
        painter.setFont(title);
        painter.drawText(QPointF(72, 120), QStringLiteral("Quarterly summary, part %1").arg(page));
        QFont body = painter.font();
        body.setPixelSize(15);
        body.setBold(false);
        painter.setFont(body);
        // The baselines run from 190 to 190 + 17 * 28 = 666, which leaves the block at y = 720
        // free. The first line reads 12 tasks and 10 at the first try, the last 63 and 44.
        for (int line = 0; line < 18; ++line)
            painter.drawText(QPointF(72, 190 + line * 28),
                             QStringLiteral("%1. The agents finished %2 tasks this week, %3 of them on the first try.")
                                 .arg(line + 1).arg(12 + line * 3).arg(10 + line * 2));
        painter.fillRect(QRectF(72, 720, 480, 180), QColor(0x3a, 0x7b, 0xd5));
        // A page break is made only between pages; one after the last would add an empty page.
        if (page < 2)
            writer.newPage();
    }
    return {};
}

// A syntax highlighter stores its colours as formats in the layout of each text block, not in the
// text itself, so one block with formats proves that highlighting has run. A missing item or
// document gives false, which lets the caller keep polling.
bool isColoured(QQuickItem *textArea)
{
    const auto *document = textArea ? textArea->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    if (!document || !document->textDocument())
        return false;
    for (QTextBlock block = document->textDocument()->begin(); block.isValid(); block = block.next()) {
        if (!block.layout()->formats().isEmpty())
            return true;
    }
    return false;
}

// Sets path before writing. Code and Unsaved use the same file, and writing it anew for each gives
// both the same starting text.
Result prepareFixture(Scene scene, QString &path)
{
    switch (scene) {
    case Scene::Code:
    case Scene::Unsaved:
        path = workspaceFile(QStringLiteral("summarise_logs.py"));
        return writeFile(path, pythonSource);
    case Scene::Markdown:
        path = workspaceFile(QStringLiteral("weekly-report.md"));
        return writeFile(path, markdownSource);
    case Scene::Image:
        path = workspaceFile(QStringLiteral("runs-per-day.png"));
        return writePicture(path);
    case Scene::Pdf:
        path = workspaceFile(QStringLiteral("quarterly-summary.pdf"));
        return writePdf(path);
    }
    return {};
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    QString path;
    const Result written = prepareFixture(scene, path);
    if (!written)
        co_return written;
    // The editor may go away while the coroutine is suspended; the QPointer then turns null and
    // the condition below stays false instead of reading a dead object.
    QPointer<FileEditorViewModel> editor = stage.app()->services()->fileEditor();
    editor->openFile(path);
    auto loading = stage.waitUntil([editor] { return editor && editor->panel() && !editor->panel()->isLoading(); },
                                   QStringLiteral("the file to load"));
    const Result loaded = co_await std::move(loading);
    if (!loaded)
        co_return loaded;
    FileEditorPanelViewModel *panel = editor->panel();
    // Only the code scenes switch the mode, as they wait below for the text editor; the other
    // scenes keep the mode their file opens in.
    if (scene == Scene::Code || scene == Scene::Unsaved)
        panel->toggleMode();
    // Changes the content in memory only, so it differs from the file and closing has something to
    // ask about.
    if (scene == Scene::Unsaved)
        panel->setContent(panel->content() + QStringLiteral("\n# TODO: mail the summary\n"));

    const auto sheet = stage.showSheet(sheetQml, {{QStringLiteral("editor"), QVariant::fromValue(editor.data())}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QPointer<QQuickItem> root = *sheet;
    QQuickWindow *window = stage.window();
    // Each scene has its own sign of being ready. The conditions hold the sheet's root through a
    // QPointer and answer false once it is gone.
    std::function<bool()> ready;
    QString what;
    switch (scene) {
    case Scene::Code:
    case Scene::Unsaved:
        ready = [root] { return root && isColoured(ScreenshotStage::itemNamed(root, QStringLiteral("codeEditorTextView"))); };
        what = QStringLiteral("the code to be coloured");
        break;
    case Scene::Markdown:
        ready = [root] {
            // Both properties are checked, because a view that has not begun to load also reports
            // that it is not loading.
            QQuickItem *web = root ? ScreenshotStage::itemNamed(root, QStringLiteral("markdownPreviewWebView")) : nullptr;
            return web && !web->property("loading").toBool() && web->property("loadProgress").toInt() == 100;
        };
        what = QStringLiteral("the Markdown page to load");
        break;
    case Scene::Image:
        ready = [root] {
            // In Qt Quick's Image, status 1 is Image.Ready; a picture still loading or failed has
            // another value.
            QQuickItem *image = root ? ScreenshotStage::itemNamed(root, QStringLiteral("filePreviewImage")) : nullptr;
            return image && image->property("status").toInt() == 1;
        };
        what = QStringLiteral("the picture to load");
        break;
    case Scene::Pdf:
        // Asks only that the view exists; its drawing is left to the wait for stillness at the
        // end.
        ready = [root] { return root && ScreenshotStage::itemNamed(root, QStringLiteral("filePreviewPdf")); };
        what = QStringLiteral("the PDF view to show");
        break;
    }
    auto shown = stage.waitUntil(ready, what);
    const Result isReady = co_await std::move(shown);
    if (!isReady)
        co_return isReady;
    // Closing is requested only after the code is coloured, so the question appears over a
    // finished editor. Its button is looked up from the window's content item, which finds it
    // outside the sheet as well.
    if (scene == Scene::Unsaved) {
        panel->closing()->requestClose();
        auto asked = stage.waitUntil(
            [window] { return ScreenshotStage::isShown(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("unsavedSaveAndClose"))); },
            QStringLiteral("the unsaved-changes question to show"));
        const Result isAsked = co_await std::move(asked);
        if (!isAsked)
            co_return isAsked;
    }
    co_return co_await stage.waitForStillness();
}

// The lambdas capture nothing and reach takes the scene by value, so a running task does not
// depend on the lambda that started it.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("file-editor-code"), QStringLiteral("File editor: a Python file in the editor, coloured, with its status line"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Code); });
    registry.add(QStringLiteral("file-editor-markdown"), QStringLiteral("File editor: a Markdown report rendered with a table, a quote and code"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Markdown); });
    registry.add(QStringLiteral("file-editor-image"), QStringLiteral("File editor: a picture previewed"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Image); });
    registry.add(QStringLiteral("file-editor-pdf"), QStringLiteral("File editor: a two-page PDF document previewed"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Pdf); });
    registry.add(QStringLiteral("file-editor-unsaved"), QStringLiteral("File editor: closing unsaved edits asks to save, discard or cancel"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Unsaved); });
}

} // namespace ScreenshotFileEditorScenes
