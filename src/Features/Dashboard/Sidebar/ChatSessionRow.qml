import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization
import Zorvath.Pages

// One chat of a sidebar list: status dot, title and message count, and on
// the right its age or, under the pointer, the pin and delete buttons; open,
// running and unread marks; click to open, double click to rename, and a
// right click for the sidebar's one row menu. Deleting takes two clicks: the
// first arms the red trash, the second deletes. Pointing at the row shows its
// help. The row is the list's delegate itself, with no item of its own inside:
// every row of a start's first frame is made in the frame that shows the
// chats, and each item and binding a row holds is made that many times.
// The parts are placed by hand: a layout would lay each text out at its
// natural width and then again at the width it gives it. The row's width is
// given by a binding, not by anchors: anchors apply only after its texts are
// made, which lays them out once more.
Rectangle {
    id: row

    required property string sessionId
    required property string agentId
    required property string title
    required property date updatedAt
    required property int messageCount
    required property bool isPinned
    required property bool isArchived
    required property SidebarViewState sidebar
    // The list's agent; empty in the pinned group, whose clicks switch globally.
    property string listAgentId: ""
    property bool switchGlobally: false

    readonly property DashboardSidebarState sidebarState: sidebar.sidebarState
    readonly property DashboardSidebarActions actions: sidebar.actions
    readonly property bool isOpen: sidebarState.selectedTab === DashboardTab.Chat
                                   && sidebarState.isSessionOpen(sessionId, agentId) && sidebarState.revision >= 0
    readonly property bool isExecuting: sidebarState.isExecuting(sessionId) && sidebarState.revision >= 0
    readonly property bool isHovering: sidebar.hoveredSessionId === sessionId
    readonly property bool isDeleteConfirming: sidebar.confirmingDeleteSessionId === sessionId

    readonly property bool showsButtons: isHovering || isDeleteConfirming
    // 1 while the buttons show, 0 while the age does; one fade for both.
    property real buttonsShown: showsButtons ? 1 : 0
    Behavior on buttonsShown { NumberAnimation { duration: Units.durationFast } }

    // The texts start after the dot and end where the age column begins.
    readonly property int textX: Units.spacingS + Units.spacingXS + dot.implicitWidth + Units.spacingS
    readonly property int ageColumnWidth: 42 + Units.spacingS + Units.spacingS

    function open() {
        sidebar.clearSessionRowState()
        if (switchGlobally)
            actions.switchSessionGlobally(sessionId)
        else
            actions.switchSessionInAgent(sessionId, listAgentId.length > 0 ? listAgentId : agentId)
        actions.selectTab(DashboardTab.Chat)
    }
    function rename() {
        sidebar.clearSessionRowState()
        actions.requestRenameSession(sessionId, title)
    }
    function togglePin() {
        sidebar.clearSessionRowState()
        actions.togglePinSession(sessionId)
    }
    function deleteOrArm() {
        if (!isDeleteConfirming) {
            sidebar.armDelete(sessionId)
            return
        }
        actions.deleteSession(sessionId)
        sidebar.clearSessionRowState()
    }

    objectName: "sessionRow_" + title
    width: parent ? parent.width : 0
    height: titleText.implicitHeight + 1 + metaText.implicitHeight + 2 * Units.spacingXS
    radius: Units.radiusM
    color: Qt.alpha(AppAppearance.primaryColor, isOpen ? (AppAppearance.isDark ? 0.16 : 0.11)
                                        : isHovering ? (AppAppearance.isDark ? 0.11 : 0.07) : 0)
    Behavior on color { ColorAnimation { duration: Units.durationFast } }

    // A list item of the keyboard and of screen readers: Tab reaches it,
    // Return opens it; the sidebar's list takes the arrows.
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title.length > 0 ? row.title : I18n.t("dashboard.session.newChat")
    Accessible.selectable: true
    Accessible.selected: row.isOpen
    Accessible.onPressAction: row.open()
    Keys.onReturnPressed: row.open()
    Keys.onEnterPressed: row.open()
    Keys.onSpacePressed: row.open()
    FocusRing { inside: true; shown: row.activeFocus; radius: Units.radiusM }

    HoverHandler {
        onHoveredChanged: row.sidebar.updateSessionHover(row.sessionId, hovered)
    }
    MouseArea {
        anchors.fill: parent
        // `+`, not `|`: this Qt compiles only the sum ahead of time; run as
        // script, the first row would have every Qt enum looked up.
        acceptedButtons: Qt.LeftButton + Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                row.sidebar.sessionMenuRequested(row.sessionId, row.title, row.isPinned, row.isArchived)
            else
                row.open()
        }
        onDoubleClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                row.rename()
        }
    }

    SessionBulletDot {
        id: dot
        x: Units.spacingS + Units.spacingXS
        y: Math.round((row.height - height) / 2)
        isActive: row.isOpen
        isExecuting: row.isExecuting
        isUnread: row.sidebarState.isUnread(row.sessionId, row.agentId) && row.sidebarState.revision >= 0
    }
    Text {
        id: titleText
        objectName: "sessionTitle"
        x: row.textX
        y: Units.spacingXS
        width: Math.max(0, row.width - row.textX - row.ageColumnWidth)
        text: row.title.length > 0 ? row.title : I18n.t("dashboard.session.newChat")
        font.pixelSize: Units.fontBody
        font.weight: row.isOpen ? Font.Medium : Font.Normal
        color: AppAppearance.labelColor
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: metaText
        objectName: "sessionMeta"
        x: row.textX
        y: Units.spacingXS + titleText.implicitHeight + 1
        width: titleText.width
        text: I18n.formatCount("dashboard.session.row.messageCount", undefined, row.messageCount)
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        objectName: "sessionAge"
        // Where right and centre anchors put it, which keep its own half height whole.
        x: row.width - width - Units.spacingS
        y: row.height / 2 - Math.floor(height / 2)
        text: row.sidebarState.shortRelative(row.updatedAt, row.sidebarState.now)
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
        opacity: 1 - row.buttonsShown
    }
    // The help lies under the buttons: a button takes the pointer from it,
    // so the button's own help shows instead.
    // The parts read this row; the linter of Qt 6.4 flags that unless the
    // component is bound, and a Loader cannot load bound components.
    // qmllint disable unqualified
    // Made the first time the row shows the buttons, then kept, so a list
    // builds none for the rows nobody points at.
    FileLoader {
        anchors.fill: parent
        isWanted: row.showsButtons
        keepsItem: true
        sourceComponent: Item {
            UnifiedTooltipAnchor {
                objectName: "sessionHelp"
                anchors.fill: parent
                title: row.isExecuting ? I18n.t("dashboard.tooltip.taskRunning", "Task running")
                                       : row.sidebarState.rowHelp(row.messageCount, row.updatedAt, row.sidebarState.now)
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: Units.spacingS
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXXS
                opacity: row.buttonsShown
                enabled: row.showsButtons

                SidebarIconButton {
                    objectName: "pinButton"
                    symbol: row.isPinned ? "pin.fill" : "pin"
                    tooltip: I18n.t(row.isPinned ? "dashboard.session.action.unpin" : "dashboard.session.action.pin")
                    onClicked: row.togglePin()
                }
                SidebarIconButton {
                    objectName: "deleteButton"
                    symbol: row.isDeleteConfirming ? "trash.fill" : "trash"
                    tint: row.isDeleteConfirming ? AppAppearance.dangerColor : AppAppearance.secondaryLabelColor
                    tooltip: I18n.t(row.isDeleteConfirming ? "dashboard.session.action.confirmDelete" : "common.action.delete")
                    onClicked: row.deleteOrArm()
                }
            }
        }
    }
    // qmllint enable unqualified
}
