import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Collab

// The plan waits for the user's go-ahead: start it, or keep discussing it.
CollabBlock {
    id: root

    required property CollabPanelViewModel viewModel

    tint: AppAppearance.warningColor
    spacing: Units.spacingS + Units.spacingXXS

    Row {
        spacing: Units.spacingS
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.iconS
            height: Units.iconS
            name: "checkmark.shield"
            color: AppAppearance.warningColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Plan Awaiting Approval")
            font.pixelSize: Units.fontSmall
            font.bold: true
            color: AppAppearance.warningColor
        }
    }

    Text {
        objectName: "recruitSentence"
        width: parent.width
        visible: root.viewModel.planning.recruitCount >= 1
        text: qsTr("After confirmation, %1 expert agents will be recruited, then tasks will execute.")
                  .arg(root.viewModel.planning.recruitCount)
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontCaption
        color: AppAppearance.warningColor
    }

    Text {
        width: parent.width
        text: qsTr("Type 'ok' or 'go' in chat to start, or continue discussing to adjust.")
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
    }

    Flow {
        width: parent.width
        spacing: Units.spacingS + Units.spacingXXS

        Button {
            id: confirm
            objectName: "confirmButton"
            enabled: root.viewModel.planning.canConfirm
            padding: Units.spacingXS
            leftPadding: Units.spacingS + Units.spacingXXS
            rightPadding: Units.spacingS + Units.spacingXXS
            onClicked: root.viewModel.planning.confirmAndExecute()
            text: qsTr("Confirm & Execute")
            focusPolicy: Qt.TabFocus
            Accessible.onPressAction: confirm.clicked()
            Keys.onReturnPressed: confirm.clicked()
            Keys.onEnterPressed: confirm.clicked()
            FocusRing { shown: confirm.visualFocus; radius: Units.radiusS + Units.spacingXXS + Units.focusRingGap }
            contentItem: Row {
                spacing: Units.spacingXS
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.iconXS
                    height: Units.iconXS
                    name: "play.fill"
                    color: AppAppearance.onAccentColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: confirm.text
                    font.pixelSize: Units.fontCaption
                    font.bold: true
                    color: AppAppearance.onAccentColor
                }
            }
            background: Rectangle {
                radius: Units.radiusS + Units.spacingXXS
                color: AppAppearance.accentColor
                opacity: confirm.enabled ? (confirm.down ? 0.8 : 1) : 0.45
            }
        }

        Button {
            id: discuss
            objectName: "continueButton"
            padding: Units.spacingXS
            leftPadding: Units.spacingS + Units.spacingXXS
            rightPadding: Units.spacingS + Units.spacingXXS
            onClicked: root.viewModel.planning.continueDiscussion()
            text: qsTr("Continue Discussion")
            focusPolicy: Qt.TabFocus
            Accessible.onPressAction: discuss.clicked()
            Keys.onReturnPressed: discuss.clicked()
            Keys.onEnterPressed: discuss.clicked()
            FocusRing { shown: discuss.visualFocus; radius: Units.radiusS + Units.spacingXXS + Units.focusRingGap }
            contentItem: Row {
                spacing: Units.spacingXS
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.iconXS + Units.spacingXXS
                    height: Units.iconXS + Units.spacingXXS
                    name: "bubble.left.and.bubble.right"
                    color: AppAppearance.labelColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: discuss.text
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.labelColor
                }
            }
            background: Rectangle {
                radius: Units.radiusS + Units.spacingXXS
                color: discuss.down ? AppAppearance.selectionBackgroundColor
                                    : (discuss.hovered ? AppAppearance.hoverBackgroundColor
                                                       : AppAppearance.controlFillColor)
                border.width: 1
                border.color: AppAppearance.separatorColor
            }
        }
    }
}
