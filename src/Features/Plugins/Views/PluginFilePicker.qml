import QtQuick
import QtQuick.Dialogs
import Zorvath.Features.Plugins

// Picks a plugin file to install; it opens as soon as it is made, loaded
// from its file at each use.
FileDialog {
    id: root

    required property InstallPluginSheetViewModel form

    fileMode: FileDialog.OpenFile
    nameFilters: ["*.ts *.js *.zip *.tgz *.gz"]
    onAccepted: root.form.chooseFile(root.selectedFile)

    Component.onCompleted: root.open()
}
