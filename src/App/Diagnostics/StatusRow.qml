import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A diagnostic row: icon, title and status, in a monospaced body font.
RowLayout {
    id: row

    required property string title
    required property string status
    required property string icon
    property color color: AppAppearance.labelColor

    SymbolIcon {
        name: row.icon
        color: row.color
        Layout.preferredWidth: Units.iconM
        Layout.preferredHeight: Units.iconM
        Layout.leftMargin: Units.spacingXXS
        Layout.rightMargin: Units.spacingXXS
    }
    Label { text: row.title; font.family: "monospace"; Layout.preferredWidth: 150 }
    Label { text: row.status; font.family: "monospace"; color: AppAppearance.secondaryLabelColor }
    Item { Layout.fillWidth: true }
}
