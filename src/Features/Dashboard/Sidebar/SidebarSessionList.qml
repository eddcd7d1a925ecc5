pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Features.Sessions
import Zorvath.Localization
import Zorvath.Pages

// The chat rows of one sidebar list over a proxy of the session list. Only
// the first `limit` rows are built until the list is expanded.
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

        delegate: ChatSessionRow {
            sidebar: list.sidebar
            listAgentId: list.agentId
            switchGlobally: list.switchGlobally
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
