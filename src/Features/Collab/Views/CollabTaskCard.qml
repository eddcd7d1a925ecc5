pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Features.Markdown
import Zorvath.Localization

// One sub-task: its state, who works on it, the live progress of its agent
// while it runs, and on demand its dependencies, result and failure.
Rectangle {
    id: root

    required property CollabPanelViewModel viewModel
    required property int taskId
    required property string title
    required property int status
    required property int agentKind
    required property string agentName
    required property bool needsRecruit
    required property string elapsedText
    required property bool hasResult
    required property string result
    required property string dependsText
    required property string errorText
    required property bool isExpanded
    required property bool showsProgress
    required property bool isProcessAlive
    required property string linesText
    required property string filesText
    required property string runningText
    required property bool isStale
    required property list<string> progressLines
    required property list<string> discoveredFiles
    required property bool showsAgentRunning

    readonly property color tint: root.status === CollabPanelViewModel.InProgress ? AppAppearance.infoColor
                                : root.status === CollabPanelViewModel.Completed ? AppAppearance.successColor
                                : root.status === CollabPanelViewModel.Failed ? AppAppearance.dangerColor
                                : AppAppearance.tertiaryLabelColor
    readonly property bool isPlain: root.status === CollabPanelViewModel.Pending
                                    || root.status === CollabPanelViewModel.Skipped
    readonly property bool showsExpand: root.hasResult || root.status === CollabPanelViewModel.InProgress
                                        || root.status === CollabPanelViewModel.Completed
                                        || root.status === CollabPanelViewModel.Failed
    readonly property int inset: Units.spacingS + Units.spacingXXS

    implicitHeight: stack.implicitHeight
    radius: Units.radiusM
    color: root.isPlain ? AppAppearance.controlBackgroundColor : Qt.alpha(root.tint, 0.04)
    border.width: 1
    border.color: Qt.alpha(root.tint, root.isPlain ? 0.15 : 0.2)
    clip: true

    Column {
        id: stack
        width: root.width

        Item {
            id: header
            width: stack.width
            implicitHeight: Math.max(titleColumn.implicitHeight, buttons.implicitHeight) + 2 * root.inset

            Item {
                id: statusIcon
                x: root.inset
                anchors.verticalCenter: parent.verticalCenter
                width: Units.iconL
                height: Units.iconL
                CollabSpinner {
                    anchors.centerIn: parent
                    visible: root.status === CollabPanelViewModel.InProgress
                }
                SymbolIcon {
                    objectName: "statusIcon"
                    anchors.centerIn: parent
                    width: Units.iconM
                    height: Units.iconM
                    visible: root.status !== CollabPanelViewModel.InProgress
                    name: root.status === CollabPanelViewModel.Pending ? "clock"
                        : root.status === CollabPanelViewModel.Completed ? "checkmark.circle.fill"
                        : root.status === CollabPanelViewModel.Skipped ? "forward.circle.fill" : "xmark.circle.fill"
                    color: root.status === CollabPanelViewModel.Completed ? AppAppearance.successColor
                         : root.status === CollabPanelViewModel.Failed ? AppAppearance.dangerColor
                         : AppAppearance.tertiaryLabelColor
                }
            }

            Column {
                id: titleColumn
                anchors.left: statusIcon.right
                anchors.leftMargin: Units.spacingS
                anchors.right: buttons.left
                anchors.rightMargin: Units.spacingS
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXXS

                // A long title takes a second line before it is cut short.
                Text {
                    objectName: "taskTitle"
                    width: parent.width
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    font.pixelSize: Units.fontSmall
                    font.bold: true
                    color: AppAppearance.labelColor
                }
                Row {
                    spacing: Units.spacingXS + Units.spacingXXS
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Units.spacingXS
                        CollabBadge {
                            objectName: "agentBadge"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.agentName
                            tint: root.agentKind === CollabPanelViewModel.Agent ? AppAppearance.accentColor
                                : root.agentKind === CollabPanelViewModel.Role ? AppAppearance.warningColor
                                : AppAppearance.secondaryLabelColor
                            textColor: root.agentKind === CollabPanelViewModel.Agent ? AppAppearance.accentTextColor
                                     : root.agentKind === CollabPanelViewModel.Role ? AppAppearance.warningColor
                                     : AppAppearance.secondaryLabelColor
                        }
                        CollabBadge {
                            objectName: "secondBadge"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.agentKind === CollabPanelViewModel.Role
                                     || (root.agentKind === CollabPanelViewModel.Agent && root.needsRecruit)
                            text: root.agentKind === CollabPanelViewModel.Role ? qsTr("Generic") : qsTr("Recruit")
                            tint: root.agentKind === CollabPanelViewModel.Role ? AppAppearance.tertiaryLabelColor
                                                                                : AppAppearance.warningColor
                            textColor: root.agentKind === CollabPanelViewModel.Role ? AppAppearance.secondaryLabelColor
                                                                                     : AppAppearance.warningColor
                            fillOpacity: 0.15
                            horizontalInset: Units.spacingXS + 1
                            verticalInset: 1
                            fontSize: Units.fontCaption - 2
                        }
                    }
                    Text {
                        objectName: "elapsedText"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.elapsedText !== ""
                        text: root.elapsedText
                        font.pixelSize: Units.fontCaption - 1
                        color: AppAppearance.secondaryLabelColor
                    }
                }
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: root.inset
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.spacingXXS

                CollabIconButton {
                    objectName: "retryButton"
                    visible: root.status === CollabPanelViewModel.Failed
                    symbol: "arrow.clockwise"
                    tint: AppAppearance.warningColor
                    symbolSize: Units.fontSmall
                    tooltip: I18n.t("collab.task.retry")
                    onClicked: root.viewModel.tasks.retryTask(root.taskId)
                }
                CollabIconButton {
                    objectName: "forceCompleteButton"
                    visible: root.status === CollabPanelViewModel.Failed
                    symbol: "checkmark.circle"
                    tint: AppAppearance.successColor
                    symbolSize: Units.fontSmall
                    tooltip: I18n.t("collab.task.forceComplete")
                    onClicked: root.viewModel.tasks.forceCompleteTask(root.taskId)
                }
                CollabIconButton {
                    objectName: "skipButton"
                    visible: root.status === CollabPanelViewModel.Pending
                    symbol: "forward.fill"
                    symbolSize: Units.iconXS
                    tooltip: I18n.t("collab.task.skip")
                    onClicked: root.viewModel.tasks.skipTask(root.taskId)
                }
                CollabIconButton {
                    objectName: "expandButton"
                    visible: root.showsExpand
                    symbol: root.isExpanded ? "chevron.up" : "chevron.down"
                    symbolSize: Units.iconXS
                    Accessible.name: root.title
                    onClicked: root.viewModel.tasks.toggleTaskExpanded(root.taskId)
                }
            }
        }

        CollabTaskProgress {
            objectName: "progressSection"
            width: stack.width
            visible: root.showsProgress
            inset: root.inset
            isProcessAlive: root.isProcessAlive
            linesText: root.linesText
            filesText: root.filesText
            runningText: root.runningText
            isStale: root.isStale
            progressLines: root.progressLines
            discoveredFiles: root.discoveredFiles
            showsAgentRunning: root.showsAgentRunning
        }

        Column {
            id: details
            objectName: "detailsSection"
            width: stack.width
            // Opens and closes in 0.2 s; a new card starts closed without moving.
            height: root.isExpanded ? details.implicitHeight : 0
            visible: details.height > 0
            clip: true
            Behavior on height { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad } }

            Rectangle {
                x: root.inset
                width: stack.width - 2 * root.inset
                height: 1
                color: AppAppearance.separatorColor
            }
            Column {
                x: root.inset
                width: stack.width - 2 * root.inset
                topPadding: root.inset
                bottomPadding: root.inset
                spacing: Units.spacingXS + Units.spacingXXS

                Text {
                    objectName: "dependsText"
                    width: parent.width
                    visible: root.dependsText !== ""
                    text: root.dependsText
                    wrapMode: Text.Wrap
                    font.pixelSize: Units.fontCaption - 1
                    color: AppAppearance.secondaryLabelColor
                }
                TextEdit {
                    objectName: "taskResult"
                    width: parent.width
                    visible: root.hasResult
                    baseUrl: "about:blank"
                    textFormat: TextEdit.RichText
                    text: MarkdownDocumentFormat.html(root.result, AppAppearance.controlFillColor,
                                                      AppAppearance.tertiaryLabelColor, AppAppearance.infoColor,
                                                      AppAppearance.separatorColor)
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.labelColor
                    selectionColor: AppAppearance.selectionBackgroundColor
                    selectedTextColor: AppAppearance.labelColor
                }
                Text {
                    objectName: "errorText"
                    width: parent.width
                    visible: root.errorText !== ""
                    text: root.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.dangerColor
                }
            }
        }
    }
}
