import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// One row of the tray popup; the whole row is the click area.
AbstractButton {
    id: root

    property string title
    property string symbol

    Layout.fillWidth: true
    topPadding: 4
    bottomPadding: 4

    contentItem: RowLayout {
        SymbolIcon {
            name: root.symbol
            color: AppAppearance.labelColor
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            Layout.leftMargin: 3
            Layout.rightMargin: 3
        }
        Label { text: root.title; color: AppAppearance.labelColor }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle { color: root.hovered ? AppAppearance.primary(0.06) : "transparent"; radius: 4 }
}
