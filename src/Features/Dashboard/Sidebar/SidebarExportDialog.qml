import QtCore
import QtQuick
import QtQuick.Dialogs
import Zorvath.Features.Dashboard

// Asks where to save a chat's export; it opens as soon as it is made. The
// sidebar loads it from its file for each export, so the window loads no
// dialog module before it is drawn.
FileDialog {
    id: root

    required property DashboardSidebarActions actions
    required property string sessionId
    required property string proposedFileName

    title: qsTranslate("SidebarView", "Export Chat Session")
    fileMode: FileDialog.SaveFile
    defaultSuffix: "md"
    nameFilters: [qsTranslate("SidebarView", "Plain text") + " (*.md *.txt)"]
    currentFolder: StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
    onAccepted: root.actions.exportSessionTo(root.sessionId, root.selectedFile)

    Component.onCompleted: {
        root.selectedFile = String(root.currentFolder).replace(/\/$/, "") + "/" + encodeURIComponent(root.proposedFileName)
        root.open()
    }
}
