import QtQuick
import Zorvath.DesignSystem

// A list with nothing in it: a symbol, why, and an optional detail line.
Item {
    id: root

    required property string systemImage
    required property string title
    // No line when empty.
    property string detail

    objectName: "emptyPluginState"
    implicitHeight: column.implicitHeight + 2 * 46

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width
        spacing: Units.spacingM

        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 30
            height: 30
            name: root.systemImage
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            objectName: "emptyStateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title
            font.pixelSize: Units.fontBodyLarge
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            objectName: "emptyStateDetail"
            visible: root.detail !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 420)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            text: root.detail
            font.pixelSize: Units.fontSmall
            color: AppAppearance.tertiaryLabelColor
        }
    }
}
