import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A list that has nothing to show yet: a spinner over what is being read.
Item {
    id: root

    required property string text

    objectName: "pluginLoadingState"
    implicitHeight: column.implicitHeight + 2 * 46

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width
        spacing: Units.spacingM

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.visible
            scale: 1.1
            implicitWidth: Units.iconXL
            implicitHeight: Units.iconXL
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
    }
}
