import QtQuick
import QtQuick.Templates as T
import Zorvath.DesignSystem

// A symbol button of the main window's title bar, tinted while what it
// toggles is on, with its name as tooltip. A bare button template: the
// style's tool button sizes, pads and colours a label this one replaces.
T.AbstractButton {
    id: button

    required property string symbol
    required property string tooltip
    property bool isOn: false

    implicitWidth: Units.controlHeightM
    implicitHeight: Units.controlHeightM
    // The symbol stands off the button's edge as in the style's tool button.
    padding: 6
    focusPolicy: Qt.TabFocus
    Accessible.name: button.tooltip
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    background: Rectangle {
        radius: Units.radiusS
        color: button.isOn ? AppAppearance.selectionBackgroundColor
                           : (button.hovered ? AppAppearance.hoverBackgroundColor : "transparent")
    }
    contentItem: SymbolIcon {
        name: button.symbol
        color: button.isOn ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
        implicitWidth: Units.iconM
        implicitHeight: Units.iconM
    }
    FocusRing { shown: button.visualFocus }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: button.tooltip
    }
}
