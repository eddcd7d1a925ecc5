import QtQuick
import Zorvath.DesignSystem

// One line of the tree or of its search results: indentation, chevron, icon,
// name, the path below the root on search lines, the unsaved mark and the
// selection. It draws only; the tree handles clicks.
Rectangle {
    id: root

    required property string name
    required property bool isDirectory
    required property int depth
    required property bool isExpanded
    required property bool isSelected
    required property bool isDirty
    required property string relativePath
    required property string iconName
    property bool isHovered: false

    readonly property bool isSearchResult: root.relativePath.length > 0
    readonly property int verticalPadding: root.isSearchResult ? Units.spacingXS + 1 : Units.spacingXS + Units.spacingXXS + 1

    implicitHeight: Math.max(Units.iconL, texts.implicitHeight) + 2 * root.verticalPadding
    radius: Units.radiusS
    color: root.isSelected ? Qt.alpha(AppAppearance.accentColor, 0.85)
                           : root.isHovered ? AppAppearance.hoverBackgroundColor : "transparent"

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: (root.isSearchResult ? 0 : root.depth * Units.spacingL) + Units.spacingM
        anchors.rightMargin: Units.spacingM

        SymbolIcon {
            id: chevron
            visible: root.isDirectory
            anchors.verticalCenter: parent.verticalCenter
            x: (Units.spacingL - width) / 2
            width: Units.iconXS
            height: Units.iconXS
            name: root.isExpanded ? "chevron.down" : "chevron.right"
            color: root.isSelected ? Qt.alpha(AppAppearance.onAccentColor, 0.75) : AppAppearance.secondaryLabelColor
        }
        WorkspaceFileItemIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            x: Units.spacingL + Units.spacingXS + Units.spacingXXS
            isDirectory: root.isDirectory
            isExpanded: root.isExpanded
            iconName: root.iconName
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            x: icon.x + icon.width + Units.spacingXS + Units.spacingXXS
            width: parent.width - x - (root.isDirty ? dirtyMark.width + Units.spacingXS + Units.spacingXXS : 0)
            spacing: 1
            Text {
                objectName: "workspaceFileRowName"
                width: parent.width
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Units.fontBody
                color: root.isSelected ? AppAppearance.onAccentColor : AppAppearance.labelColor
            }
            Text {
                visible: root.isSearchResult
                width: parent.width
                text: root.relativePath
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Units.fontCaption - 1
                color: root.isSelected ? Qt.alpha(AppAppearance.onAccentColor, 0.7) : AppAppearance.secondaryLabelColor
            }
        }
        Rectangle {
            id: dirtyMark
            objectName: "workspaceFileDirtyMark"
            visible: root.isDirty
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            width: Units.spacingXS + Units.spacingXXS
            height: width
            radius: width / 2
            color: AppAppearance.warningColor
        }
    }
}
