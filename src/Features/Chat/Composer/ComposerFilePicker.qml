import QtCore
import QtQuick
import QtQuick.Dialogs
import Zorvath.Features.Chat

// Picks files to attach; it opens as soon as it is made. The composer loads
// it from its file at each use, so the window loads no dialog module before
// it is drawn.
FileDialog {
    id: root

    required property ChatComposerViewModel composer

    title: qsTranslate("ComposerInputCard", "Attach Files")
    fileMode: FileDialog.OpenFiles
    currentFolder: StandardPaths.writableLocation(StandardPaths.HomeLocation)
    nameFilters: [root.composer.filePickerFilter, qsTranslate("ComposerInputCard", "All files") + " (*)"]
    onAccepted: root.composer.addAttachments(root.selectedFiles)

    Component.onCompleted: root.open()
}
