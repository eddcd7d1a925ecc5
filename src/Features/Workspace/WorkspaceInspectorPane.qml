import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The inspector column: which folder it shows, a button that opens it in the
// file manager, the close button, and the file last asked for a preview.
Rectangle {
    id: root

    required property string rootName
    required property string rootPath
    required property bool isProjectBound
    // A file another view asked to open; empty when none waits.
    required property string pendingPreviewPath

    signal openFolder()
    signal closeInspector()
    signal dismissPreview()

    color: AppAppearance.controlBackgroundColor

    component PaneButton: ToolButton {
        id: button
        required property string symbol
        required property string tooltip

        Layout.preferredWidth: Units.controlHeightS
        Layout.preferredHeight: Units.controlHeightS
        Accessible.name: button.tooltip
        background: Rectangle {
            radius: Units.radiusS
            color: button.hovered ? AppAppearance.hoverBackgroundColor : "transparent"
        }
        contentItem: SymbolIcon {
            name: button.symbol
            color: AppAppearance.secondaryLabelColor
            implicitWidth: Units.iconS
            implicitHeight: Units.iconS
        }
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: button.tooltip
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Units.spacingM
        spacing: Units.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingS

            SymbolIcon {
                name: "folder"
                color: root.isProjectBound ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
                Layout.preferredWidth: Units.iconM
                Layout.preferredHeight: Units.iconM
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXXS
                Label {
                    objectName: "inspectorRootName"
                    Layout.fillWidth: true
                    text: root.rootName
                    elide: Text.ElideRight
                    font.pixelSize: Units.fontBody
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                Label {
                    Layout.fillWidth: true
                    text: root.rootPath
                    elide: Text.ElideMiddle
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.tertiaryLabelColor
                }
            }
            PaneButton {
                objectName: "inspectorOpenFolder"
                symbol: "arrow.right"
                tooltip: I18n.t("workspace.inspector.openFolder")
                onClicked: root.openFolder()
            }
            PaneButton {
                objectName: "inspectorClose"
                symbol: "xmark"
                tooltip: I18n.t("workspace.inspector.close")
                onClicked: root.closeInspector()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }

        Rectangle {
            objectName: "inspectorPreviewCard"
            Layout.fillWidth: true
            Layout.preferredHeight: previewRow.implicitHeight + 2 * Units.spacingS
            visible: root.pendingPreviewPath.length > 0
            radius: Units.radiusM
            color: AppAppearance.cardBackgroundColor
            border.color: AppAppearance.separatorColor

            RowLayout {
                id: previewRow
                anchors.fill: parent
                anchors.margins: Units.spacingS
                spacing: Units.spacingS
                SymbolIcon {
                    name: "doc.text.fill"
                    color: AppAppearance.infoColor
                    Layout.preferredWidth: Units.iconS
                    Layout.preferredHeight: Units.iconS
                }
                Label {
                    Layout.fillWidth: true
                    text: root.pendingPreviewPath
                    elide: Text.ElideMiddle
                    font.pixelSize: Units.fontSmall
                    color: AppAppearance.labelColor
                }
                PaneButton {
                    symbol: "xmark"
                    tooltip: I18n.t("workspace.inspector.closePreview")
                    onClicked: root.dismissPreview()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width
                spacing: Units.spacingS
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "folder"
                    color: AppAppearance.tertiaryLabelColor
                    Layout.preferredWidth: Units.iconXL
                    Layout.preferredHeight: Units.iconXL
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: I18n.t("workspace.inspector.emptyHint")
                    font.pixelSize: Units.fontSmall
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
    }
}
