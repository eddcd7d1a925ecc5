import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// One project folder bound to one agent: the book, the name, the chevron and a
// new-chat button, and the project's chats beneath while open. It keeps no
// state; the binding's collapsed flag decides whether it is open.
SidebarCollapsibleRow {
    id: folder

    required property string projectId
    required property string displayName
    required property bool isCollapsed
    required property SidebarViewState sidebar

    signal newSession()
    signal revealInFinder()
    signal removeFromAgent()

    title: displayName
    titlePixelSize: Units.fontBody
    isExpanded: !isCollapsed
    showsIconSlot: true
    iconItems: [
        SidebarProjectBookIcon {
            objectName: "projectBookIcon"
            isExpanded: folder.isExpanded
        }
    ]
    hoverActionsFile: Qt.resolvedUrl("ProjectFolderRowActions.qml")
    hoverActionsProperties: ({ folder: folder })
    // The sidebar's one folder menu answers a right click.
    onContextMenuRequested: folder.sidebar.projectMenuRequested(folder)
}
