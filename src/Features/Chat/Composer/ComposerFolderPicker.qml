import QtCore
import QtQuick
import QtQuick.Dialogs
import Zorvath.Features.Chat

// Picks a folder to attach; it opens as soon as it is made, loaded from its
// file at each use.
FolderDialog {
    id: root

    required property ChatComposerViewModel composer

    title: qsTranslate("ComposerInputCard", "Attach a Folder")
    currentFolder: StandardPaths.writableLocation(StandardPaths.HomeLocation)
    onAccepted: root.composer.addAttachments([root.selectedFolder])

    Component.onCompleted: root.open()
}
