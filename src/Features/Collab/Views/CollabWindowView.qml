pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Localization

// The collaboration panel: header, then the current collaboration's stages
// and task cards, the earlier collaborations, or an empty state; at the
// bottom the bar that cancels a running collaboration, or resumes or cancels
// an interrupted one.
Item {
    id: root

    required property CollabPanelViewModel viewModel

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: AppAppearance.separatorColor
    }

    CollabPanelHeader {
        id: header
        objectName: "collabHeader"
        x: Units.spacingM
        y: Units.spacingM
        width: root.width - 2 * Units.spacingM
        viewModel: root.viewModel
    }
    Divider {
        id: topDivider
        y: header.y + header.height + Units.spacingM
    }

    Item {
        id: content
        anchors.top: topDivider.bottom
        anchors.bottom: bottomDivider.top
        width: root.width

        SmoothScrollView {
            objectName: "sessionContent"
            anchors.fill: parent
            visible: root.viewModel.hasSession

            Column {
                width: parent.width
                topPadding: Units.spacingM
                bottomPadding: Units.spacingM
                spacing: Units.spacingS + Units.spacingXXS

                CollabClarifyCard {
                    objectName: "clarifyCard"
                    x: Units.spacingM
                    width: content.width - 2 * Units.spacingM
                    visible: root.viewModel.planning.clarifyLines.count > 0
                    viewModel: root.viewModel
                }
                CollabChecklistBlock {
                    objectName: "researchBlock"
                    x: Units.spacingM
                    width: content.width - 2 * Units.spacingM
                    visible: root.viewModel.planning.researchStages.count > 0
                    tint: AppAppearance.purpleColor
                    stages: root.viewModel.planning.researchStages
                    title: qsTr("Project Research")
                    activeSymbol: "magnifyingglass"
                    isActive: root.viewModel.phase === CollabPhase.Researching
                }
                CollabChecklistBlock {
                    objectName: "decomposeBlock"
                    x: Units.spacingM
                    width: content.width - 2 * Units.spacingM
                    visible: root.viewModel.planning.decomposeStages.count > 0
                    tint: AppAppearance.accentColor
                    activeTextColor: AppAppearance.accentTextColor
                    stages: root.viewModel.planning.decomposeStages
                    title: qsTr("Task Decomposition")
                    activeSymbol: "gearshape.2"
                    isActive: root.viewModel.phase === CollabPhase.Decomposing
                }
                CollabApprovalCard {
                    objectName: "approvalCard"
                    x: Units.spacingM
                    width: content.width - 2 * Units.spacingM
                    visible: root.viewModel.phase === CollabPhase.AwaitingApproval
                    viewModel: root.viewModel
                }
                CollabRecruitBlock {
                    objectName: "recruitBlock"
                    x: Units.spacingM
                    width: content.width - 2 * Units.spacingM
                    visible: root.viewModel.tasks.recruitEntries.count > 0
                    viewModel: root.viewModel
                }
                Repeater {
                    objectName: "taskCards"
                    model: root.viewModel.tasks.cards
                    delegate: CollabTaskCard {
                        objectName: "taskCard"
                        x: Units.spacingM
                        width: content.width - 2 * Units.spacingM
                        viewModel: root.viewModel
                    }
                }
                CollabResultBlock {
                    objectName: "resultBlock"
                    x: Units.spacingM
                    width: content.width - 2 * Units.spacingM
                    visible: root.viewModel.hasFinalResult
                    result: root.viewModel.finalResult
                }
            }
        }

        SmoothScrollView {
            objectName: "historyContent"
            anchors.fill: parent
            visible: !root.viewModel.hasSession && root.viewModel.history.count > 0

            CollabHistoryList {
                x: Units.spacingM
                y: Units.spacingM
                width: content.width - 2 * Units.spacingM
                viewModel: root.viewModel
            }
        }

        Column {
            objectName: "emptyState"
            anchors.centerIn: parent
            width: parent.width - 2 * Units.spacingL
            visible: !root.viewModel.hasSession && root.viewModel.history.count === 0
            spacing: Units.spacingS

            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.iconXL
                height: Units.iconXL
                name: "arrow.triangle.branch"
                color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.5)
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("collab.empty.title")
                font.pixelSize: Units.fontSmall
                color: AppAppearance.secondaryLabelColor
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("collab.empty.detail")
                font.pixelSize: Units.fontCaption
                color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.7)
            }
        }
    }

    Divider {
        id: bottomDivider
        anchors.bottom: bottomBar.top
    }
    Item {
        id: bottomBar
        objectName: "bottomBar"
        anchors.bottom: parent.bottom
        width: root.width
        height: Units.controlHeightS + 2 * Units.spacingS

        AbstractButton {
            id: cancelAll
            objectName: "cancelAllButton"
            x: Units.spacingM
            anchors.verticalCenter: parent.verticalCenter
            visible: root.viewModel.isRunning || root.viewModel.isInterrupted
            padding: Units.spacingXXS
            onClicked: root.viewModel.cancelAll()
            Accessible.name: I18n.t("collab.action.cancelAll")
            Accessible.onPressAction: root.viewModel.cancelAll()
            contentItem: Row {
                spacing: Units.spacingXS
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.fontCaption
                    height: Units.fontCaption
                    name: "xmark.circle"
                    color: AppAppearance.dangerColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("collab.action.cancelAll")
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.dangerColor
                }
            }
            background: Rectangle {
                radius: Units.radiusS
                color: cancelAll.hovered ? Qt.alpha(AppAppearance.dangerColor, 0.08) : "transparent"
            }
        }
        AbstractButton {
            id: resume
            objectName: "resumeButton"
            anchors.right: parent.right
            anchors.rightMargin: Units.spacingM
            anchors.verticalCenter: parent.verticalCenter
            visible: root.viewModel.isInterrupted
            padding: Units.spacingXXS
            Accessible.name: I18n.t("collab.action.resume")
            onClicked: root.viewModel.resumeInterrupted()
            contentItem: Row {
                spacing: Units.spacingXS
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.fontCaption
                    height: Units.fontCaption
                    name: "arrow.clockwise"
                    color: AppAppearance.accentTextColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("collab.action.resume")
                    font.pixelSize: Units.fontCaption
                    font.weight: Font.DemiBold
                    color: AppAppearance.accentTextColor
                }
            }
            background: Rectangle {
                radius: Units.radiusS
                color: resume.hovered ? Qt.alpha(AppAppearance.accentColor, 0.08) : "transparent"
            }
        }
    }
}
