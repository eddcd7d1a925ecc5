pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Collab

// A stage of the run as a checklist: research or decomposition. Its header
// spins and takes its colour while the stage is the current phase.
CollabBlock {
    id: root

    required property CollabPanelRowsModel stages
    required property string title
    required property string activeSymbol
    required property bool isActive
    property color activeTextColor: root.tint

    Row {
        spacing: Units.spacingS
        CollabSpinner {
            objectName: "stageActivity"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.isActive
        }
        SymbolIcon {
            objectName: "stageIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.iconS
            height: Units.iconS
            name: root.isActive ? root.activeSymbol : "checkmark.circle.fill"
            color: root.isActive ? root.tint : AppAppearance.successColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font.pixelSize: Units.fontSmall
            font.bold: true
            color: root.isActive ? root.activeTextColor : AppAppearance.secondaryLabelColor
        }
    }

    Repeater {
        model: root.stages
        delegate: Row {
            id: stage
            required property string text
            required property int status
            spacing: Units.spacingXS + Units.spacingXXS
            CollabStatusMark {
                anchors.verticalCenter: parent.verticalCenter
                kind: stage.status === CollabPanelViewModel.Pending ? CollabStatusMark.Waiting
                    : stage.status === CollabPanelViewModel.InProgress ? CollabStatusMark.Working
                    : CollabStatusMark.Done
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: stage.text
                textFormat: Text.PlainText
                font.pixelSize: Units.fontCaption
                color: stage.status === CollabPanelViewModel.Pending
                       ? Qt.alpha(AppAppearance.secondaryLabelColor, 0.5) : AppAppearance.labelColor
            }
        }
    }
}
