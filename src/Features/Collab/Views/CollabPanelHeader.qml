pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Localization

// The panel's header: title, the menu of earlier collaborations, the live
// phase, the settings gear, collapse and close; below, the current task and
// its progress.
Column {
    id: root

    required property CollabPanelViewModel viewModel

    spacing: Units.spacingXS + Units.spacingXXS

    // The live phase stands between the title and the buttons when it fits
    // there whole; otherwise it takes a line of its own below them.
    Item {
        id: titleBar
        readonly property real lineHeight: Math.max(leading.implicitHeight, trailing.implicitHeight)
        readonly property real statusWidth: phaseSpinner.width + Units.spacingXS + phaseText.implicitWidth
        readonly property bool statusInline: statusWidth <= trailing.x - Units.spacingXS - leading.implicitWidth
                                                             - Units.spacingS
        width: root.width
        implicitHeight: titleBar.lineHeight
                        + (phaseStatus.visible && !titleBar.statusInline ? Units.spacingXXS + phaseStatus.height : 0)

        Row {
            id: leading
            y: (titleBar.lineHeight - height) / 2
            spacing: Units.spacingS
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: Units.iconM
                height: Units.iconM
                name: "arrow.triangle.branch"
                color: AppAppearance.accentColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("collab.title")
                font.pixelSize: Units.fontHeadline
                font.bold: true
                color: AppAppearance.labelColor
            }
            CollabHistoryMenuButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.viewModel.history.count > 0
                viewModel: root.viewModel
            }
        }

        Row {
            id: phaseStatus
            objectName: "phaseStatus"
            x: titleBar.statusInline ? trailing.x - Units.spacingXS - width : 0
            y: titleBar.statusInline ? (titleBar.lineHeight - height) / 2 : titleBar.lineHeight + Units.spacingXXS
            visible: root.viewModel.isRunning || root.viewModel.isInterrupted
            spacing: Units.spacingXS
            CollabSpinner {
                id: phaseSpinner
                anchors.verticalCenter: parent.verticalCenter
                visible: root.viewModel.isRunning
                size: Units.fontSmall
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: Units.fontSmall
                height: Units.fontSmall
                visible: root.viewModel.isInterrupted
                name: "exclamationmark.triangle.fill"
                color: AppAppearance.warningColor
            }
            Text {
                id: phaseText
                objectName: "phaseStatusText"
                anchors.verticalCenter: parent.verticalCenter
                // Only a line of its own narrower than the text cuts it.
                width: Math.min(implicitWidth, titleBar.width - Units.fontSmall - Units.spacingXS)
                text: root.viewModel.phaseStatusText
                elide: Text.ElideRight
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }

        Row {
            id: trailing
            anchors.right: parent.right
            y: (titleBar.lineHeight - height) / 2
            spacing: Units.spacingXS

            CollabIconButton {
                id: gear
                objectName: "settingsButton"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "gearshape"
                tooltip: I18n.t("collab.commander.settings")
                onClicked: root.viewModel.settings.showConfigPopover = !root.viewModel.settings.showConfigPopover

                CollabSettingsPopover {
                    objectName: "settingsPopover"
                    settings: root.viewModel.settings
                    x: gear.width - width
                    y: gear.height + Units.spacingXS
                    // Closed with the panel too: a popup outlives its hidden parent.
                    visible: root.viewModel.settings.showConfigPopover && gear.visible
                }
            }
            CollabIconButton {
                objectName: "collapseButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.viewModel.canCollapse
                symbol: "chevron.right"
                tooltip: I18n.t("collab.panel.collapse")
                onClicked: root.viewModel.collapse()
            }
            CollabIconButton {
                objectName: "closeButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.viewModel.canClose
                symbol: "xmark"
                tooltip: I18n.t("collab.panel.close")
                onClicked: root.viewModel.close()
            }
        }
    }

    Column {
        objectName: "sessionRow"
        width: root.width
        visible: root.viewModel.hasSession
        spacing: Units.spacingXS

        Text {
            width: parent.width
            text: root.viewModel.taskDescription
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Units.fontSmall
            color: AppAppearance.secondaryLabelColor
        }
        Item {
            width: parent.width
            // No empty line while there is neither progress nor a plan summary.
            visible: progress.visible || root.viewModel.summary !== ""
            implicitHeight: Math.max(progress.implicitHeight, summary.implicitHeight)
            Text {
                id: progress
                objectName: "progressLabel"
                visible: root.viewModel.showsProgressLabel
                text: root.viewModel.progressLabel
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
            Text {
                id: summary
                anchors.right: parent.right
                width: Math.min(implicitWidth, parent.width - (progress.visible ? progress.implicitWidth + Units.spacingXS : 0))
                horizontalAlignment: Text.AlignRight
                text: root.viewModel.summary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }
    }
}
