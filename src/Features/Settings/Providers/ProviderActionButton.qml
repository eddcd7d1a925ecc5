import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A small text button of the provider cards: bordered, or filled with the
// accent when prominent; a spinner takes the symbol's place while busy.
AbstractButton {
    id: button

    property string symbol: ""
    property bool prominent: false
    property bool busy: false
    property string tooltip: ""

    leftPadding: Units.spacingS
    rightPadding: Units.spacingS
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Units.controlHeightS
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.name: text

    background: Rectangle {
        radius: Units.radiusS
        color: button.prominent ? AppAppearance.accentColor
                                : (button.hovered ? AppAppearance.hoverBackgroundColor : AppAppearance.controlBackgroundColor)
        border.width: button.prominent ? 0 : 1
        border.color: AppAppearance.separatorColor
    }
    contentItem: RowLayout {
            spacing: Units.spacingXS

            BusyIndicator {
                visible: button.busy
                running: button.busy
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
            }
            SymbolIcon {
                visible: !button.busy && button.symbol.length > 0
                Layout.preferredWidth: Units.iconXS
                Layout.preferredHeight: Units.iconXS
                name: button.symbol
                color: button.prominent ? AppAppearance.onAccentColor : AppAppearance.labelColor
            }
            Text {
                visible: button.text.length > 0
                text: button.text
                color: button.prominent ? AppAppearance.onAccentColor : AppAppearance.labelColor
                font.pixelSize: Units.fontCaption
                font.weight: Font.Medium
            }
    }

    UnifiedTooltipAnchor {
        anchors.fill: parent
        visible: button.tooltip.length > 0
        title: button.tooltip
    }
}
