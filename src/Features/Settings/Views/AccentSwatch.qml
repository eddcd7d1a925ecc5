import QtQuick
import Zorvath.DesignSystem

// One accent colour to pick: a filled circle, ticked and ringed in its own
// colour when it is the current one.
Item {
    id: root

    required property color accentColor
    required property bool isSelected

    implicitWidth: 30
    implicitHeight: 30

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: root.isSelected ? 2 : 1
        border.color: root.isSelected ? Qt.alpha(root.accentColor, 0.9) : Qt.alpha(AppAppearance.primaryColor, 0.1)
    }
    Rectangle {
        anchors.centerIn: parent
        width: 24
        height: 24
        radius: 12
        color: root.accentColor
    }
    SymbolIcon {
        objectName: "swatchCheckmark"
        anchors.centerIn: parent
        visible: root.isSelected
        width: Units.fontCaption
        height: Units.fontCaption
        name: "checkmark"
        color: AppAppearance.fixedWhite(1)
    }
}
