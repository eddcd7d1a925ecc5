import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Workspace

// The page area with the inspector's rail pinned to its right edge. The
// controller owns the widths: the rail opens and closes over 300 ms, a drag
// of its handle makes it wider or narrower, and the sidebar keeps its own
// width as the rail slides, so it slides in and out at the window's edge.
Item {
    id: root

    required property RightInspectorSplitController controller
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

    // Input changes can arrive while the view is still being built.
    function applyUpdate() {
        if (!root.controller)
            return
        root.controller.update(root.isSidebarExpanded, root.sidebarWidth, root.minSidebarWidth, root.maxSidebarWidth,
                               root.expandRequestId, root.collapseRequestId)
    }

    onIsSidebarExpandedChanged: root.applyUpdate()
    onSidebarWidthChanged: root.applyUpdate()
    onMinSidebarWidthChanged: root.applyUpdate()
    onMaxSidebarWidthChanged: root.applyUpdate()
    onExpandRequestIdChanged: root.applyUpdate()
    onCollapseRequestIdChanged: root.applyUpdate()
    Component.onCompleted: root.applyUpdate()

    Binding {
        target: root.controller
        property: "boundsWidth"
        value: root.width
    }

    Connections {
        target: root.controller
        function onSidebarExpandFinished() { root.sidebarExpandFinished() }
        function onSidebarCollapseFinished() { root.sidebarCollapseFinished() }
    }

    Item {
        id: contentArea
        objectName: "inspectorContentArea"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: rail.left }
    }

    Rectangle {
        id: rail
        objectName: "inspectorColumn"
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: root.controller.railWidth
        visible: width > 0
        clip: true
        color: AppAppearance.controlBackgroundColor

        Rectangle {
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 1
            color: AppAppearance.separatorColor
        }
        Item {
            anchors { left: parent.left; leftMargin: 1; top: parent.top; bottom: parent.bottom; right: parent.right }
            clip: true

            Item {
                id: sidebarArea
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: Math.max(root.controller.sidebarContentWidth - 1, 0)
            }
            // While it closes, the sidebar shows the picture it had when the
            // closing began. Made at the first closing, then kept: a start
            // with the rail collapsed draws none.
            FileLoader {
                anchors.fill: sidebarArea
                isWanted: root.controller.isSidebarContentFrozen
                keepsItem: true
                // qmllint disable unqualified
                // The inline view reads this file's ids.
                sourceComponent: ShaderEffectSource {
                    id: frozenSidebar
                    sourceItem: sidebarArea
                    live: false
                    visible: root.controller.isSidebarContentFrozen
                    hideSource: frozenSidebar.visible
                    onVisibleChanged: {
                        if (frozenSidebar.visible)
                            frozenSidebar.scheduleUpdate()
                    }
                    Component.onCompleted: frozenSidebar.scheduleUpdate()
                }
                // qmllint enable unqualified
            }
        }
    }

    // Centred on the rail's leading edge; hidden, it lets clicks through.
    // Made the first time the rail can be dragged, then kept.
    FileLoader {
        objectName: "inspectorResizeHandle"
        x: rail.x - width / 2
        width: 10
        height: root.height
        visible: root.controller.isHandleVisible
        isWanted: root.controller.isHandleVisible
        keepsItem: true
        // qmllint disable unqualified
        // The inline handle reads this file's ids.
        sourceComponent: Item {
            DragHandler {
                id: drag
                target: null
                yAxis.enabled: false
                cursorShape: Qt.SizeHorCursor
                onActiveChanged: {
                    if (drag.active)
                        root.controller.beginDrag()
                    else
                        root.controller.endDrag()
                }
                onTranslationChanged: {
                    if (drag.active)
                        root.controller.dragBy(drag.translation.x)
                }
            }
            HoverHandler {
                cursorShape: Qt.SizeHorCursor
            }
        }
        // qmllint enable unqualified
    }
}
