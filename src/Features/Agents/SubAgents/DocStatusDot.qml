import QtQuick
import Zorvath.DesignSystem

// Whether one workspace file of an agent has content: a green or grey dot and its label.
Row {
    id: root

    required property string label
    required property bool hasContent

    spacing: 3

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: root.hasContent ? AppAppearance.successColor : Qt.alpha(AppAppearance.primaryColor, 0.4)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font.pixelSize: 9
        color: AppAppearance.secondaryLabelColor
    }
}
