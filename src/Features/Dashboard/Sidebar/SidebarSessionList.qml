pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Features.Sessions
import Zorvath.Localization
import Zorvath.Pages

// The chat rows of one sidebar list over a proxy of the session list: open,
// running and unread marks, hover buttons, click to open, double click to
// rename, and a right click for the sidebar's one row menu. Only the first
// `limit` rows are built until the list is expanded.
Column {
    id: list

    required property SidebarViewState sidebar
    required property ChatSessionListProxyModel sessions
    // The section's agent; empty in the pinned group, whose clicks switch globally.
    property string agentId: ""
    property bool switchGlobally: false
    property int limit: -1
    property bool isFullyExpanded: false

    readonly property int hiddenCount: shownSessions.hiddenCount
    readonly property DashboardSidebarState sidebarState: sidebar.sidebarState
    readonly property DashboardSidebarActions actions: sidebar.actions

    signal showMoreRequested()

    width: parent ? parent.width : implicitWidth
    spacing: 0

    RowLimitProxyModel {
        id: shownSessions
        sourceModel: list.sessions
        limit: list.isFullyExpanded ? -1 : list.limit
    }

    Repeater {
        model: shownSessions

        delegate: Rectangle {
            id: entry

            required property string sessionId
            required property string agentId
            required property string title
            required property date updatedAt
            required property int messageCount
            required property bool isPinned
            required property bool isArchived

            readonly property DashboardSidebarState sidebarState: list.sidebarState
            readonly property DashboardSidebarActions actions: list.actions
            readonly property bool isOpen: sidebarState.selectedTab === DashboardTab.Chat
                                           && sidebarState.isSessionOpen(sessionId, agentId) && sidebarState.revision >= 0
            readonly property bool isExecuting: sidebarState.isExecuting(sessionId) && sidebarState.revision >= 0
            readonly property bool isHovering: list.sidebar.hoveredSessionId === sessionId

            objectName: "sessionRow_" + title
            width: list.width
            height: content.implicitHeight
            radius: Units.radiusM
            color: Qt.alpha(AppAppearance.primaryColor, isOpen ? (AppAppearance.isDark ? 0.16 : 0.11)
                                                : isHovering ? (AppAppearance.isDark ? 0.11 : 0.07) : 0)
            Behavior on color { ColorAnimation { duration: Units.durationFast } }

            // A list item of the keyboard and of screen readers: Tab reaches
            // it, Return opens it; the sidebar's list takes the arrows.
            activeFocusOnTab: true
            Accessible.role: Accessible.ListItem
            Accessible.name: entry.title.length > 0 ? entry.title : I18n.t("dashboard.session.newChat")
            Accessible.selectable: true
            Accessible.selected: entry.isOpen
            Accessible.onPressAction: entry.open()
            Keys.onReturnPressed: entry.open()
            Keys.onEnterPressed: entry.open()
            Keys.onSpacePressed: entry.open()
            FocusRing { inside: true; shown: entry.activeFocus; radius: Units.radiusM }

            function open() {
                list.sidebar.clearSessionRowState()
                if (list.switchGlobally)
                    actions.switchSessionGlobally(sessionId)
                else
                    actions.switchSessionInAgent(sessionId, list.agentId.length > 0 ? list.agentId : agentId)
                actions.selectTab(DashboardTab.Chat)
            }
            function rename() {
                list.sidebar.clearSessionRowState()
                actions.requestRenameSession(sessionId, title)
            }

            HoverHandler {
                onHoveredChanged: list.sidebar.updateSessionHover(entry.sessionId, hovered)
            }
            MouseArea {
                anchors.fill: parent
                // `+`, not `|`: this Qt compiles only the sum ahead of time; run as
                // script, the first row would have every Qt enum looked up.
                acceptedButtons: Qt.LeftButton + Qt.RightButton
                onClicked: (mouse) => {
                    if (mouse.button === Qt.RightButton)
                        list.sidebar.sessionMenuRequested(entry.sessionId, entry.title, entry.isPinned, entry.isArchived)
                    else
                        entry.open()
                }
                onDoubleClicked: (mouse) => {
                    if (mouse.button === Qt.LeftButton)
                        entry.rename()
                }
            }
            ChatSessionRow {
                id: content
                width: entry.width
                title: entry.title
                messageCount: entry.messageCount
                isPinned: entry.isPinned
                ageText: entry.sidebarState.shortRelative(entry.updatedAt, entry.sidebarState.now)
                isActive: entry.isOpen
                isExecuting: entry.isExecuting
                isUnread: entry.sidebarState.isUnread(entry.sessionId, entry.agentId) && entry.sidebarState.revision >= 0
                isHovering: entry.isHovering
                isDeleteConfirming: list.sidebar.confirmingDeleteSessionId === entry.sessionId
                helpText: !content.hoverPartsWanted ? ""
                          : entry.isExecuting ? I18n.t("dashboard.tooltip.taskRunning", "Task running")
                          : entry.sidebarState.rowHelp(entry.messageCount, entry.updatedAt, entry.sidebarState.now)
                onPinToggled: {
                    list.sidebar.clearSessionRowState()
                    entry.actions.togglePinSession(entry.sessionId)
                }
                onDeleteIntent: list.sidebar.armDelete(entry.sessionId)
                onDeleteConfirmed: {
                    entry.actions.deleteSession(entry.sessionId)
                    list.sidebar.clearSessionRowState()
                }
            }
        }
    }

    // Made only while rows are hidden: most lists show all of theirs.
    Repeater {
        model: list.hiddenCount > 0 ? 1 : 0

        delegate: ItemDelegate {
            objectName: "showMoreRow"
            width: list.width
            height: Units.controlHeightL
            leftPadding: Units.spacingS + 18
            contentItem: Text {
                text: I18n.format("dashboard.session.showMore", undefined, [list.hiddenCount])
                font.pixelSize: Units.fontBody
                color: AppAppearance.secondaryLabelColor
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Item {}
            onClicked: {
                list.sidebar.clearSessionRowState()
                list.showMoreRequested()
            }
        }
    }
}
