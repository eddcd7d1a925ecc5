import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.WorkspaceTree

// The line of an entry being renamed: its chevron and icon beside a field
// holding the old name, on an accent tint.
Rectangle {
    id: root

    required property WorkspaceFileTree tree
    required property string path
    required property bool isDirectory
    required property int depth
    required property bool isExpanded
    required property string iconName

    implicitHeight: field.implicitHeight + 2 * (Units.spacingXS + Units.spacingXXS + 1)
    radius: Units.radiusS
    color: Qt.alpha(AppAppearance.accentColor, 0.15)

    SymbolIcon {
        visible: root.isDirectory
        anchors.verticalCenter: parent.verticalCenter
        x: root.depth * Units.spacingL + Units.spacingM + (Units.spacingL - width) / 2
        width: Units.iconXS
        height: Units.iconXS
        name: root.isExpanded ? "chevron.down" : "chevron.right"
        color: AppAppearance.secondaryLabelColor
    }
    WorkspaceFileItemIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        x: root.depth * Units.spacingL + Units.spacingM + Units.spacingL + Units.spacingXS + Units.spacingXXS
        isDirectory: root.isDirectory
        isExpanded: root.isExpanded
        iconName: root.iconName
    }
    CommitTextField {
        id: field
        anchors.verticalCenter: parent.verticalCenter
        x: icon.x + icon.width + Units.spacingXS + Units.spacingXXS
        width: parent.width - x - Units.spacingM
        initialText: root.tree.renamingText
        Accessible.name: I18n.t("common.action.rename")
        onEdited: text => root.tree.renamingText = text
        onCommitted: text => root.tree.performRename(root.path, text)
        onCancelled: root.tree.cancelRename()
    }
}
