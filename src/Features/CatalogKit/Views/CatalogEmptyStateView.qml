import QtQuick
import Zorvath.DesignSystem

// A list with nothing in it: a symbol, why, and an optional detail.
Item {
    id: root

    required property CatalogKindStyle kindStyle
    required property string systemImage
    required property string title
    // No line when empty.
    property string detail

    objectName: "empty" + root.kindStyle.kindName.charAt(0).toUpperCase() + root.kindStyle.kindName.slice(1) + "State"
    implicitHeight: column.implicitHeight + 2 * root.kindStyle.stateMargin

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width
        spacing: root.kindStyle.emptySpacing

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
            font.pixelSize: root.kindStyle.emptyTitleSize
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            objectName: root.kindStyle.emptyDetailIsSelectable ? "" : "emptyStateDetail"
            visible: root.detail !== "" && !root.kindStyle.emptyDetailIsSelectable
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
        TextEdit {
            objectName: root.kindStyle.emptyDetailIsSelectable ? "emptyStateDetail" : ""
            visible: root.detail !== "" && root.kindStyle.emptyDetailIsSelectable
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
            selectedTextColor: AppAppearance.labelColor
        }
    }
}
