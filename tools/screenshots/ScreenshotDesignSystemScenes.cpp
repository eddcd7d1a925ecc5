/*
 * Registers the design-system scenes for a screenshot run and drives the one that needs
 * preparation. The failure scene writes a QML file that cannot load, shows a sheet that opens it
 * as a file dialog, then waits until the opener's alert reports itself open. A step that fails
 * ends the scene with an error text instead of a result.
 */
#include "ScreenshotDesignSystemScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "Platform/HomeDirectory.h"

#include <QFile>
#include <QUrl>

namespace ScreenshotDesignSystemScenes {

using Result = ScreenshotStage::Result;

namespace {

// A file dialog whose Qt implementation lacks a module: the alert shown in
// place of the dialog.
QCoro::Task<Result> showFileDialogFailure(ScreenshotStage &stage)
{
    // Written under the app's home folder, which has to be writable for the scene to be reached.
    const QString broken = HomeDirectory::filePath(QStringLiteral("FileDialog.qml"));
    QFile file(broken);
    // The scene depends on this import not resolving: if the file loaded, no alert would open and
    // the wait below could not succeed.
    if (!file.open(QIODevice::WriteOnly) || file.write("import QtQuick\nimport Qt.labs.folderlistmodel 9.0\nItem {}\n") < 0)
        co_return std::unexpected(QStringLiteral("could not write %1").arg(broken));
    // Closing flushes the buffered text, so the QML engine reads a complete file.
    file.close();
    // brokenDialog is a required property, so it must be passed as an initial value or the sheet
    // could not be created.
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
    QMetaObject::invokeMethod(*sheet, "show");
    QObject *opener = (*sheet)->findChild<QObject *>(QStringLiteral("opener"));
    // The alert is read through its property name, as its QML type has no C++ class here. A
    // missing opener or alert counts as not yet open.
    auto shown = stage.waitUntil([opener] {
        const auto *alert = opener ? opener->property("alert").value<QObject *>() : nullptr;
        return alert && alert->property("opened").toBool();
    }, QStringLiteral("the file dialog's failure alert to open"));
    co_return co_await std::move(shown);
}

} // namespace

void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("components"), QStringLiteral("Design-system components on one sheet"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showComponentSheet(); });
    registry.add(QStringLiteral("file-dialog-failed"),
                 QStringLiteral("A file dialog that cannot load: the alert naming what failed, in place of a crash"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showFileDialogFailure(stage); });
}

} // namespace ScreenshotDesignSystemScenes
