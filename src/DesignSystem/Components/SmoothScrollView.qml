import QtQuick
import Zorvath.DesignSystem

// The pages' scroll container: no system scroll bars, a slim indicator on the
// trailing edge that shows while the content moves and fades 0.9 s later.
Item {
    id: root

    default property alias contentData: flick.flickableData
    property alias flickable: flick
    property int hideDelay: 900
    property bool showIndicator: false
    // With both set, the scroll position outlives a rebuilt view.
    property ViewStateStore viewState: null
    property string stateKey: ""
    readonly property bool keepsState: viewState !== null && stateKey !== ""

    readonly property real offsetY: SmoothScrollGeometry.offset(flick.contentY - flick.originY)
    readonly property real contentHeight: Math.max(flick.contentHeight, 1)
    readonly property real viewportHeight: Math.max(flick.height, 1)
    readonly property bool overflows: SmoothScrollGeometry.overflows(contentHeight, viewportHeight)

    // The lowest edge of the content's children: the scrolled height.
    function contentBottom() {
        const children = flick.contentItem.children
        let bottom = 0
        for (let i = 0; i < children.length; ++i)
            bottom = Math.max(bottom, children[i].y + children[i].height)
        return bottom
    }

    function showTransientIndicator() {
        if (!overflows)
            return
        showIndicator = true
        hideTimer.restart()
    }

    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.contentBottom()
        boundsBehavior: Flickable.DragAndOvershootBounds
        onContentYChanged: {
            root.showTransientIndicator()
            if (root.keepsState)
                root.viewState.setScrollOffset(root.stateKey, contentY - originY)
        }
        onContentHeightChanged: root.showTransientIndicator()
    }

    Timer {
        id: hideTimer
        interval: root.hideDelay
        onTriggered: root.showIndicator = false
    }

    Rectangle {
        id: indicator
        objectName: "scrollIndicator"
        width: 3
        height: 38
        radius: 1.5
        x: root.width - 8 - width / 2
        y: SmoothScrollGeometry.indicatorCenterY(root.offsetY, root.contentHeight, root.viewportHeight,
                                                 root.height) - height / 2
        color: Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.30 : 0.22)
        opacity: root.showIndicator && root.overflows ? 1 : 0
        enabled: false

        Behavior on opacity { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad } }
        Behavior on y { NumberAnimation { duration: Units.durationFast; easing.type: Easing.OutQuad } }
    }

    Component.onCompleted: {
        if (keepsState)
            flick.contentY = flick.originY + viewState.scrollOffset(stateKey)
    }
}
