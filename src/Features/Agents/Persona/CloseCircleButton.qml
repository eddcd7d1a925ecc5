import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The round close button of panel headers.
Button {
    id: root

    implicitWidth: Units.spacingXL
    implicitHeight: Units.spacingXL
    padding: 0
    Accessible.name: qsTr("Close")

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: Units.spacingM
            height: Units.spacingM
            name: "xmark"
            color: AppAppearance.secondaryLabelColor
        }
    }
    background: Rectangle {
        radius: width / 2
        color: root.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.windowBackgroundColor
    }
}
