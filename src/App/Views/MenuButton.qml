import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// One row of the tray popup; the whole row is the click area.
AbstractButton {
    id: root

    required property string title
    required property string symbol

    Layout.fillWidth: true
    Accessible.role: Accessible.MenuItem
    Accessible.name: root.title
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    topPadding: Units.spacingXS
    bottomPadding: Units.spacingXS

    contentItem: RowLayout {
        SymbolIcon {
            name: root.symbol
            color: AppAppearance.labelColor
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
            Layout.leftMargin: 3
            Layout.rightMargin: 3
        }
        Label { text: root.title; color: AppAppearance.labelColor }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle { color: root.hovered ? AppAppearance.hoverBackgroundColor : "transparent"; radius: Units.radiusS }
}
