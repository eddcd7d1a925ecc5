import QtQuick
import Zorvath.Core.Update
import Zorvath.DesignSystem

// The updater's own window, shown while the controller asks for it.
Window {
    id: root

    required property UpdaterController controller

    title: qsTr("Software Update")
    width: 480
    // As high as the phase on screen needs.
    height: view.implicitHeight
    minimumWidth: 420
    minimumHeight: Math.min(300, view.implicitHeight)
    color: AppAppearance.windowBackgroundColor
    visible: controller.windowVisible
    onClosing: controller.closeWindow()

    UpdaterView {
        id: view
        anchors.fill: parent
        controller: root.controller
    }
}
