import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The inspector's header: the outputs title, then a button that opens the
// folder in the file manager and one that shows or hides the project tree.
Item {
    id: root

    required property bool isProjectFilesVisible

    signal openFolder()
    signal toggleProjectFiles()

    // The design's row height.
    implicitHeight: 44

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.spacingM
        anchors.rightMargin: Units.spacingM - Units.spacingXXS
        spacing: Units.spacingS

        Text {
            objectName: "workspaceOutputsTitle"
            Layout.fillWidth: true
            Layout.rightMargin: Units.spacingS
            text: I18n.t("workspace.outputs.title")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Units.fontBody
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        WorkspaceHeaderIconButton {
            objectName: "workspaceOpenFolder"
            help: I18n.t("workspace.outputs.openInFinder")
            lowerShape: DrawnIconPaths.OpenWorkspaceInFinderOutline
            upperShape: DrawnIconPaths.OpenWorkspaceInFinderFold
            lowerOpacity: 0.78
            upperOpacity: 0.78
            lineWidth: 1.5
            iconColor: AppAppearance.secondaryLabelColor
            onClicked: root.openFolder()
        }
        WorkspaceHeaderIconButton {
            objectName: "workspaceToggleProjectFiles"
            help: root.isProjectFilesVisible ? I18n.t("workspace.outputs.hideProjectFiles")
                                             : I18n.t("workspace.outputs.showProjectFiles")
            lowerShape: DrawnIconPaths.SecondaryProjectSidebarBack
            upperShape: DrawnIconPaths.SecondaryProjectSidebarFront
            lowerOpacity: 0.62
            upperOpacity: 0.92
            lineWidth: 1.7
            iconColor: root.isProjectFilesVisible ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
            onClicked: root.toggleProjectFiles()
        }
    }
}
