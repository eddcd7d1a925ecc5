import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A plain icon button of a catalog page's action bar, with its tooltip; a text
// shows in place of the symbol when given.
AbstractButton {
    id: root

    required property string symbol
    required property string help
    property string placeholderText

    implicitWidth: Units.controlHeightM
    implicitHeight: Units.controlHeightM
    padding: 0
    opacity: root.enabled ? 1 : 0.4
    focusPolicy: Qt.TabFocus
    Accessible.name: root.help !== "" ? root.help : root.placeholderText
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 15
            height: 15
            visible: root.placeholderText === ""
            name: root.symbol
            color: root.down ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
        }
        Text {
            anchors.centerIn: parent
            visible: root.placeholderText !== ""
            text: root.placeholderText
            font.pixelSize: Units.fontBodyLarge
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
        }
    }
    background: Rectangle {
        radius: Units.radiusS
        color: root.hovered && root.enabled ? AppAppearance.hoverBackgroundColor : "transparent"
    }

    FocusRing { shown: root.visualFocus }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: root.help
    }
}
