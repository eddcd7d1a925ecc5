import QtCore
import QtQuick
import QtQuick.Dialogs
import Zorvath.Features.Dashboard
import Zorvath.Localization

// Asks for the folder of an agent's project; it opens as soon as it is made,
// loaded from its file at each request.
FolderDialog {
    id: root

    required property DashboardSidebarActions actions
    required property string agentId

    title: I18n.t("dashboard.agent.addWorkFolder")
    currentFolder: StandardPaths.writableLocation(StandardPaths.HomeLocation)
    onAccepted: root.actions.attachProjectFolder(root.selectedFolder, root.agentId)

    Component.onCompleted: root.open()
}
