import QtQuick

// A panel shown above the whole window on a dimming scrim. A tap on the scrim
// emits dismiss() unless dismissal is locked; taps on the panel and its 28 pt
// margin stay there. The caller decides when the overlay exists.
Item {
    id: overlay

    property bool isDismissDisabled: false
    property real scrimOpacity: 0.35
    property real verticalOffset: 0
    default property alias content: panel.data

    signal dismiss()

    anchors.fill: parent

    Rectangle {
        id: scrim
        objectName: "scrim"
        anchors.fill: parent
        color: "black"
        opacity: overlay.scrimOpacity

        TapHandler {
            onTapped: {
                if (!overlay.isDismissDisabled)
                    overlay.dismiss()
            }
        }
    }

    MouseArea {
        id: panelArea
        objectName: "panelArea"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: overlay.verticalOffset
        width: panel.childrenRect.width + 56
        height: panel.childrenRect.height + 56
        // Consumes taps on the panel and its margin so they never dismiss.
        onClicked: {}

        Item {
            id: panel
            x: 28
            y: 28
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    ParallelAnimation {
        running: true
        NumberAnimation { target: overlay; property: "scale"; from: 0.965; to: 1; duration: 180; easing.type: Easing.OutQuad }
        NumberAnimation { target: overlay; property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutQuad }
    }
}
