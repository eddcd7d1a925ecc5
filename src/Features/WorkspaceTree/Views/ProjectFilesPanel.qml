import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.WorkspaceTree
import Zorvath.Localization

// The whole folder of the inspector: a header naming it, a filter over entry
// names that takes the keys as soon as the panel shows, and the tree.
Item {
    id: root

    required property ProjectFilesPanelViewModel panel

    objectName: "projectFilesPanel"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "projectFilesHeader"
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingM
            Layout.rightMargin: Units.spacingM
            Layout.topMargin: Units.spacingM - Units.spacingXXS
            Layout.bottomMargin: Units.spacingS
            spacing: Units.spacingS

            SymbolIcon {
                objectName: "projectFilesRootIcon"
                Layout.preferredWidth: Units.iconL
                Layout.preferredHeight: Units.iconL
                name: "folder"
                color: root.panel.isProjectBound ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    objectName: "projectFilesRootName"
                    Layout.fillWidth: true
                    text: root.panel.rootDisplayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Units.fontSmall
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                Text {
                    objectName: "projectFilesRootPath"
                    Layout.fillWidth: true
                    text: root.panel.rootSubtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.pixelSize: Units.fontCaption - 1
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingM
            Layout.rightMargin: Units.spacingM
            Layout.bottomMargin: Units.spacingS
            implicitHeight: filterRow.implicitHeight + 2 * (Units.spacingXS + Units.spacingXXS)
            radius: Units.radiusS + Units.spacingXXS
            color: AppAppearance.controlBackgroundColor
            border.color: AppAppearance.separatorColor

            RowLayout {
                id: filterRow
                anchors.fill: parent
                anchors.leftMargin: Units.spacingS + Units.spacingXXS
                anchors.rightMargin: Units.spacingS + Units.spacingXXS
                spacing: Units.spacingXS + Units.spacingXXS

                SymbolIcon {
                    Layout.preferredWidth: Units.iconXS + 1
                    Layout.preferredHeight: Units.iconXS + 1
                    name: "magnifyingglass"
                    color: AppAppearance.secondaryLabelColor
                }
                TextField {
                    id: filterField
                    objectName: "projectFilesFilter"
                    Accessible.name: placeholderText
                    Layout.fillWidth: true
                    padding: 0
                    background: null
                    font.pixelSize: Units.fontSmall
                    color: AppAppearance.labelColor
                    placeholderText: I18n.t("workspace.files.filterPlaceholder")
                    placeholderTextColor: AppAppearance.tertiaryLabelColor
                    selectByMouse: true
                    text: root.panel.tree.searchText
                    onTextEdited: root.panel.tree.searchText = filterField.text
                    // Typing goes straight into the filter once the panel shows.
                    Timer {
                        interval: 0
                        running: true
                        onTriggered: filterField.forceActiveFocus()
                    }
                }
                ToolButton {
                    id: clearButton
                    objectName: "projectFilesClearFilter"
                    visible: root.panel.tree.searchText.length > 0
                    Layout.preferredWidth: Units.iconM
                    Layout.preferredHeight: Units.iconM
                    padding: 0
                    Accessible.name: I18n.t("common.action.clear")
                    background: null
                    contentItem: SymbolIcon {
                        name: "xmark.circle.fill"
                        color: AppAppearance.secondaryLabelColor
                    }
                    onClicked: root.panel.tree.searchText = ""
                    UnifiedTooltipAnchor {
                        anchors.fill: parent
                        title: I18n.t("common.action.clear")
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }

        EditableWorkspaceFileTreePanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            tree: root.panel.tree
            emptySymbol: "folder"
            emptyText: I18n.t("workspace.files.empty")
        }
    }
}
