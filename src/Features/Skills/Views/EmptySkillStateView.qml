import QtQuick
import Zorvath.DesignSystem

// A list with nothing in it: a symbol, why, and a detail that can be copied.
Item {
    id: root

    required property string systemImage
    required property string title
    // No line when empty.
    property string detail

    objectName: "emptySkillState"
    implicitHeight: column.implicitHeight + 2 * 56

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width
        spacing: 10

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
            font.pixelSize: 15
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
        }
        TextEdit {
            objectName: "emptyStateDetail"
            visible: root.detail !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 520)
            horizontalAlignment: TextEdit.AlignHCenter
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            text: root.detail
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
            selectionColor: AppAppearance.selectionBackgroundColor
        }
    }
}
