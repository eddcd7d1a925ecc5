import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The small bordered button of the agent and persona views; the prominent
// one is filled with the accent colour.
Button {
    id: root

    property string title
    property string symbol
    property bool prominent: false

    readonly property color foreground: prominent ? AppAppearance.onAccentColor : AppAppearance.labelColor

    implicitHeight: Units.controlHeightS
    leftPadding: Units.spacingS + Units.spacingXXS
    rightPadding: Units.spacingS + Units.spacingXXS
    topPadding: 0
    bottomPadding: 0
    opacity: enabled ? 1 : 0.45
    font.pixelSize: Units.fontSmall
    font.weight: prominent ? Font.DemiBold : Font.Normal
    Accessible.name: root.title

    contentItem: Row {
        spacing: Units.spacingXS
        SymbolIcon {
            visible: root.symbol !== ""
            name: root.symbol
            color: root.foreground
            width: Units.iconXS
            height: Units.iconXS
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: root.title
            font: root.font
            color: root.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: Units.radiusS + Units.spacingXXS
        color: root.prominent ? (root.down ? Qt.darker(AppAppearance.accentColor, 1.15) : AppAppearance.accentColor)
                              : (root.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlBackgroundColor)
        border.width: root.prominent ? 0 : 1
        border.color: AppAppearance.separatorColor
    }
}
