import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A fixed row of the sidebar's main list: icon and title on the sidebar highlight.
AbstractButton {
    id: button

    required property string title
    required property string symbol
    property bool isSelected: false

    Layout.fillWidth: true
    implicitHeight: Units.fontBodyLarge + 2 * 7 + 4
    hoverEnabled: true
    Accessible.name: title
    focusPolicy: Qt.TabFocus
    Accessible.selectable: true
    Accessible.selected: button.isSelected
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    FocusRing { inside: true; shown: button.visualFocus; radius: Units.radiusM }

    background: Rectangle {
        radius: Units.radiusM
        color: Qt.alpha(AppAppearance.primaryColor, button.isSelected ? (AppAppearance.isDark ? 0.15 : 0.085)
                                                       : button.hovered ? (AppAppearance.isDark ? 0.10 : 0.058) : 0)
        Behavior on color { ColorAnimation { duration: Units.durationFast } }
    }
    // Placed by hand, not by a layout: the sidebar builds a column of these
    // with the window.
    contentItem: Item {
        // The icon sits centred in a slot of 18 after the leading padding.
        readonly property int textX: Units.spacingS + 18 + Units.spacingS + Units.spacingXXS

        SymbolIcon {
            x: Units.spacingS + (18 - width) / 2
            y: Math.round((parent.height - height) / 2)
            width: Units.iconM
            height: Units.iconM
            name: button.symbol
            color: AppAppearance.labelColor
        }
        Text {
            x: parent.textX
            y: Math.round((parent.height - height) / 2)
            width: Math.max(0, parent.width - parent.textX - Units.spacingS)
            text: button.title
            font.pixelSize: Units.fontBodyLarge
            color: AppAppearance.labelColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
