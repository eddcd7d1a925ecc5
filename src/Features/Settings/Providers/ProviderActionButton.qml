import QtQuick
import Zorvath.DesignSystem

// A small text button of the provider cards: the app's one button, bordered
// or filled with the accent when prominent, its label in the caption size; a
// spinner takes the symbol's place while busy.
SettingsButton {
    id: button

    property string symbol: ""
    property string tooltip: ""

    small: true
    labelSize: Units.fontCaption
    iconName: button.symbol
    Accessible.name: button.text.length > 0 ? button.text : button.tooltip

    UnifiedTooltipAnchor {
        anchors.fill: parent
        visible: button.tooltip.length > 0
        title: button.tooltip
    }
}
