import QtQuick
import Zorvath.DesignSystem

// The page area with a right-hand inspector column. The column's width
// animates when a request counter moves, and the matching finish signal
// follows the animation; otherwise the column simply shows its settled width.
Item {
    id: root

    required property bool isSidebarExpanded
    required property real sidebarWidth
    required property real minSidebarWidth
    required property real maxSidebarWidth
    required property int expandRequestId
    required property int collapseRequestId

    // The page and the inspector pane.
    property alias content: contentArea.data
    property alias sidebar: sidebarArea.data

    signal sidebarExpandFinished()
    signal sidebarCollapseFinished()

    readonly property real clampedSidebarWidth: Math.max(root.minSidebarWidth, Math.min(root.maxSidebarWidth, root.sidebarWidth))
    property real shownWidth: root.isSidebarExpanded ? root.clampedSidebarWidth : 0

    onExpandRequestIdChanged: {
        collapse.stop()
        expand.from = root.shownWidth
        expand.to = root.clampedSidebarWidth
        expand.restart()
    }
    onCollapseRequestIdChanged: {
        expand.stop()
        collapse.from = root.shownWidth
        collapse.restart()
    }
    onIsSidebarExpandedChanged: settle()
    onClampedSidebarWidthChanged: settle()

    function settle() {
        if (!expand.running && !collapse.running)
            root.shownWidth = root.isSidebarExpanded ? root.clampedSidebarWidth : 0
    }

    NumberAnimation {
        id: expand
        target: root
        property: "shownWidth"
        duration: Units.durationNormal
        easing.type: Easing.InOutQuad
        onFinished: root.sidebarExpandFinished()
    }
    NumberAnimation {
        id: collapse
        target: root
        property: "shownWidth"
        to: 0
        duration: Units.durationNormal
        easing.type: Easing.InOutQuad
        onFinished: root.sidebarCollapseFinished()
    }

    Item {
        id: contentArea
        objectName: "inspectorContentArea"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: sidebarFrame.left }
    }

    Item {
        id: sidebarFrame
        objectName: "inspectorColumn"
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        // Off the page that hosts it the column is gone, whatever it last showed.
        width: root.isSidebarExpanded || expand.running || collapse.running ? root.shownWidth : 0
        visible: width > 0
        clip: true

        Rectangle {
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 1
            color: AppAppearance.separatorColor
        }
        Item {
            id: sidebarArea
            anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
            width: Math.max(root.clampedSidebarWidth, sidebarFrame.width) - 1
        }
    }
}
