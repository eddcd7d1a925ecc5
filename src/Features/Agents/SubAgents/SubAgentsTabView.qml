import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// The "Multi-Agent" page: the core's agents as cards, the expanded agent's
// panel under its row, creation and deletion, and a toast for each outcome.
Rectangle {
    id: root

    required property SubAgentsPageModel page
    property alias toastDuration: toast.duration

    readonly property SubAgentsViewModel viewModel: page.viewModel

    function shortModelName(model: string): string {
        return model === "" ? I18n.t("subAgents.model.default") : root.page.modelShortName(model)
    }
    function saveFile(fileName: string) {
        const name = root.page.detail.agentName
        if (root.page.detail.files.save(fileName))
            toast.show(I18n.format("subAgents.toast.fileSaved", undefined, [name, fileName]), false)
        else
            toast.show(I18n.format("agentSettings.saveFailed", undefined, [fileName, root.viewModel.lastActionError]), true)
    }
    function changeModel(model: string) {
        const name = root.page.detail.agentName
        if (root.page.detail.updateModel(model))
            toast.show(I18n.format("subAgents.toast.modelChanged", undefined, [name, root.shortModelName(model)]), false)
        else
            toast.show(root.viewModel.lastActionError, true)
    }
    function scrollToDetail() {
        const panel = grid.detailPanel
        if (!panel)
            return
        const top = panel.mapToItem(content, 0, 0).y
        scroller.contentY = Math.max(0, Math.min(top - Units.spacingXL, scroller.contentHeight - scroller.height))
    }

    objectName: "subAgentsPage"
    color: AppAppearance.windowBackgroundColor
    Component.onCompleted: root.page.load()

    Connections {
        target: root.page
        function onExpandedRowChanged() {
            if (root.viewModel.expandedAgent !== "")
                scrollAfterLayout.restart()
        }
        function onAgentDeleted(name: string) {
            toast.show(I18n.format("subAgents.toast.deleted", undefined, [name]), false)
        }
        function onDeleteFailed(error: string) {
            toast.show(error, true)
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 2 * Units.spacingXL
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Behavior on contentY { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

        ColumnLayout {
            id: content
            x: Units.spacingXL
            y: Units.spacingXL
            width: scroller.width - 2 * Units.spacingXL
            spacing: Units.spacingXL

            PageHeader {
                Layout.fillWidth: true
                title: I18n.t("subAgents.title")
                titleSize: Units.fontTitle2
                titleWeight: Font.Bold
                detailObjectName: "agentCount"
                detail: root.page.agentCount > 0 ? I18n.formatCount("subAgents.count.agents", undefined, root.page.agentCount) : ""
                AgentActionButton {
                    objectName: "newAgentButton"
                    prominent: true
                    title: I18n.t("subAgents.action.new")
                    symbol: "plus"
                    enabled: !root.viewModel.isPerformingAction
                    onClicked: createSheet.open()
                }
                AgentActionButton {
                    objectName: "refreshAgentsButton"
                    title: I18n.t("common.action.refresh")
                    symbol: "arrow.clockwise"
                    enabled: !root.viewModel.isLoading && !root.viewModel.isPerformingAction
                    onClicked: root.page.refresh()
                }
            }

            ColumnLayout {
                id: agentsLoading
                objectName: "agentsLoading"
                Layout.fillWidth: true
                Layout.margins: 40
                visible: root.viewModel.isLoading && root.page.agentCount === 0
                spacing: Units.spacingM
                // Made only while shown: a stopped spinner fades out for 250 ms,
                // frames of a hidden item after the agents are in.
                Loader {
                    Layout.alignment: Qt.AlignHCenter
                    active: agentsLoading.visible
                    sourceComponent: BusyIndicator {
                        running: true
                    }
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: I18n.t("subAgents.loading.agents")
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontBody
                }
            }

            AgentCardGrid {
                id: grid
                Layout.fillWidth: true
                visible: root.page.agentCount > 0
                page: root.page
                isPerformingAction: root.viewModel.isPerformingAction
                onToggle: agentId => root.page.toggle(agentId)
                onDeleteAgent: agentId => root.page.deleteAgent(agentId)
                onOpenWorkspace: root.page.detail.openWorkspace()
                onModelChanged: model => root.changeModel(model)
                onFileSaveRequested: fileName => root.saveFile(fileName)
            }

            Rectangle {
                objectName: "agentsEmpty"
                Layout.fillWidth: true
                visible: !root.viewModel.isLoading && root.page.agentCount === 0
                implicitHeight: emptyColumn.implicitHeight + 80
                radius: Units.radiusL
                color: AppAppearance.controlBackgroundColor
                ColumnLayout {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: parent.width - 80
                    spacing: Units.spacingM
                    SymbolIcon {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        name: "person.3"
                        color: AppAppearance.secondaryLabelColor
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: I18n.t("subAgents.empty.title")
                        font.pixelSize: Units.fontHeadline
                        font.weight: Font.DemiBold
                        color: AppAppearance.secondaryLabelColor
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.t("subAgents.empty.detail")
                        wrapMode: Text.Wrap
                        font.pixelSize: Units.fontBody
                        color: AppAppearance.secondaryLabelColor
                    }
                }
            }
        }
    }

    // While an action runs the page under it takes no clicks.
    Rectangle {
        objectName: "busyOverlay"
        anchors.fill: parent
        visible: opacity > 0
        opacity: root.viewModel.isPerformingAction ? 1 : 0
        color: AppAppearance.fixedBlack(0.3)
        z: 5
        Behavior on opacity { NumberAnimation { duration: 200 } }
        // A click catcher, no control: the spinner below says what runs.
        MouseArea { anchors.fill: parent; hoverEnabled: true; Accessible.ignored: true }
        Rectangle {
            anchors.centerIn: parent
            implicitWidth: busyColumn.implicitWidth + 2 * Units.spacingXL
            implicitHeight: busyColumn.implicitHeight + 2 * Units.spacingXL
            radius: Units.radiusL
            color: AppAppearance.cardBackgroundColor
            ColumnLayout {
                id: busyColumn
                anchors.centerIn: parent
                spacing: Units.spacingM
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: root.viewModel.isPerformingAction
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: root.viewModel.actionMessage
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.labelColor
                }
            }
        }
    }

    PageToast {
        id: toast
    }

    // Scrolls once the opened panel has its place in the layout.
    Timer {
        id: scrollAfterLayout
        interval: 0
        onTriggered: root.scrollToDetail()
    }

    CreateAgentSheet {
        id: createSheet
        page: root.page
        onCreated: shownName => toast.show(I18n.format("subAgents.toast.created", undefined, [shownName]), false)
    }
}
