import QtCore
import QtQuick
import QtQuick.Dialogs
import Zorvath.Features.Status
import Zorvath.Localization

// Asks where to save the gateway log; it opens as soon as it is made, loaded
// from its file at each export.
FileDialog {
    id: root

    required property LogsPageViewModel page

    title: I18n.t("dashboard.logs.export")
    fileMode: FileDialog.SaveFile
    currentFolder: StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
    nameFilters: [qsTranslate("LogsTabView", "Text files (*.txt)")]
    onAccepted: root.page.exportGatewayLogs(root.selectedFile)

    Component.onCompleted: {
        const name = root.page.gatewayLogsExportFileName()
        const folder = root.currentFolder.toString()
        root.selectedFile = folder.length > 0 ? folder + "/" + name : name
        root.open()
    }
}
