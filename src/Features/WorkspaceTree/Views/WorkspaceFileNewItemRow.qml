import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.WorkspaceTree

// The field where a new file or folder is named, one level below its folder.
Item {
    id: root

    required property WorkspaceFileTree tree
    required property int depth

    implicitHeight: field.implicitHeight + 2 * (Units.spacingXS + 1)

    SymbolIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        x: root.depth * Units.spacingL + Units.spacingM + Units.spacingL + Units.spacingXS + Units.spacingXXS
        width: Units.iconM
        height: Units.iconM
        name: root.tree.newItemIsFolder ? "folder.badge.plus" : "doc.badge.plus"
        color: AppAppearance.secondaryLabelColor
    }
    CommitTextField {
        id: field
        anchors.verticalCenter: parent.verticalCenter
        x: icon.x + Units.iconL + Units.spacingXS + Units.spacingXXS
        width: parent.width - x - Units.spacingM
        initialText: ""
        // Fixed hints of the design, not translated.
        placeholderText: root.tree.newItemIsFolder ? "Folder name" : "File name"
        onEdited: text => root.tree.newItemName = text
        onCommitted: text => root.tree.performNewItem(text)
        onCancelled: root.tree.cancelNewItem()
    }
}
