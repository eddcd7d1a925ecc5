import QtQuick
import Zorvath.Core.Update
import Zorvath.DesignSystem

// The updater's own window, shown while the controller asks for it.
Window {
    id: root

    required property UpdaterController controller

    title: qsTr("Software Update")
    width: 480
    height: 360
    minimumWidth: 420
    minimumHeight: 300
    color: AppAppearance.windowBackgroundColor
    visible: controller.windowVisible
    onClosing: controller.closeWindow()

    UpdaterView {
        anchors.fill: parent
        controller: root.controller
    }
}
