pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Collab

// The agents the confirmed plan uses, each with how its recruitment went.
CollabBlock {
    id: root

    required property CollabPanelViewModel viewModel

    tint: AppAppearance.warningColor

    Row {
        spacing: Units.spacingS
        CollabSpinner {
            objectName: "recruitActivity"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.viewModel.tasks.recruitBusy
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.iconS
            height: Units.iconS
            name: "person.3.fill"
            color: AppAppearance.warningColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Team Members")
            font.pixelSize: Units.fontSmall
            font.bold: true
            color: AppAppearance.warningColor
        }
    }

    Repeater {
        model: root.viewModel.tasks.recruitEntries
        delegate: Row {
            id: member
            required property string agentKey
            required property int status
            objectName: "recruit_" + member.agentKey
            readonly property string statusWord: member.status === CollabPanelViewModel.Recruited ? qsTr("(Recruited)")
                                               : member.status === CollabPanelViewModel.Ready ? qsTr("(Ready)")
                                               : member.status === CollabPanelViewModel.Failed ? qsTr("(Downgraded)") : ""
            spacing: Units.spacingXS + Units.spacingXXS
            CollabStatusMark {
                anchors.verticalCenter: parent.verticalCenter
                kind: member.status === CollabPanelViewModel.Pending ? CollabStatusMark.Waiting
                    : member.status === CollabPanelViewModel.Recruiting ? CollabStatusMark.Working
                    : member.status === CollabPanelViewModel.Ready ? CollabStatusMark.Ready
                    : member.status === CollabPanelViewModel.Failed ? CollabStatusMark.Failed
                    : CollabStatusMark.Done
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: member.agentKey
                textFormat: Text.PlainText
                font.pixelSize: Units.fontCaption
                color: member.status === CollabPanelViewModel.Pending
                       ? Qt.alpha(AppAppearance.secondaryLabelColor, 0.5) : AppAppearance.labelColor
            }
            Text {
                objectName: "statusWord"
                anchors.verticalCenter: parent.verticalCenter
                visible: member.statusWord !== ""
                text: member.statusWord
                font.pixelSize: Units.fontCaption - 2
                color: member.status === CollabPanelViewModel.Recruited ? AppAppearance.successColor
                     : member.status === CollabPanelViewModel.Ready ? AppAppearance.infoColor : AppAppearance.dangerColor
            }
        }
    }
}
