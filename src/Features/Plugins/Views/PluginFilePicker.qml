import QtCore
import QtQuick
import QtQuick.Dialogs
import Zorvath.Features.Plugins
import Zorvath.Localization

// Picks a plugin file to install; it opens as soon as it is made, loaded
// from its file at each use.
FileDialog {
    id: root

    required property InstallPluginSheetViewModel form

    title: I18n.t("plugins.install.pluginFile")
    fileMode: FileDialog.OpenFile
    currentFolder: StandardPaths.writableLocation(StandardPaths.HomeLocation)
    nameFilters: ["*.ts *.js *.zip *.tgz *.gz"]
    onAccepted: root.form.chooseFile(root.selectedFile)

    Component.onCompleted: root.open()
}
