import QtQuick
import Zorvath.DesignSystem

// A list that has nothing to show yet: only the text of what is being read.
Item {
    id: root

    required property string text

    objectName: "skillLoadingState"
    implicitHeight: label.implicitHeight + 2 * 56

    Text {
        id: label
        anchors.centerIn: parent
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.text
        font.pixelSize: Units.fontBodyLarge
        color: AppAppearance.secondaryLabelColor
    }
}
