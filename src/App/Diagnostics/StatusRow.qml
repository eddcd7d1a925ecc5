import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A diagnostic row: icon, title and status, in a monospaced body font.
RowLayout {
    property string title
    property string status
    property string icon
    property color color: AppAppearance.labelColor

    SymbolIcon {
        name: parent.icon
        color: parent.color
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
        Layout.leftMargin: 2
        Layout.rightMargin: 2
    }
    Label { text: parent.title; font.family: "monospace"; Layout.preferredWidth: 150 }
    Label { text: parent.status; font.family: "monospace"; color: AppAppearance.secondaryLabelColor }
    Item { Layout.fillWidth: true }
}
