import QtQuick
import Zorvath.DesignSystem

// The confirmation toast at the top of a page. Each call hides it `duration`
// after that call, whatever it shows by then; later calls stop no earlier timer.
Item {
    id: root

    property int duration: 2000
    property string message
    property bool isError: false
    property bool shown: false

    function show(text: string, error: bool) {
        root.message = text
        root.isError = error
        root.shown = true
        hideTimer.createObject(root)
    }

    anchors.top: parent.top
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.topMargin: Units.spacingL
    implicitWidth: toast.implicitWidth
    implicitHeight: toast.implicitHeight
    z: 10

    SuccessToast {
        id: toast
        objectName: "pageToast"
        message: root.message
        isError: root.isError
        visible: opacity > 0
        opacity: root.shown ? 1 : 0
        y: root.shown ? 0 : -height
        Behavior on opacity { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad } }
        Behavior on y { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad } }
    }

    // qmllint disable unqualified
    // Each timer hides the toast of this page.
    Component {
        id: hideTimer
        Timer {
            interval: root.duration
            running: true
            onTriggered: {
                root.shown = false
                destroy()
            }
        }
    }
    // qmllint enable unqualified
}
