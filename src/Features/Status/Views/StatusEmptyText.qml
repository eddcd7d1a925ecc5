import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A card's one line for an empty list, centred in a box at least 60 high.
Item {
    id: root

    required property string text

    Layout.fillWidth: true
    implicitHeight: Math.max(60, label.implicitHeight)

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        text: root.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
    }
}
