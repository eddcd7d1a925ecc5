import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Status
import Zorvath.Localization

// How many tokens the agents used: against the overall budget when one is
// set, else the five agents that used the most. Showing it refreshes the budgets.
StatusCard {
    id: root

    required property StatusPageViewModel page

    readonly property bool hasSummary: root.page.summary.hasSessionsSummary

    function severityColor(severity: int): color {
        switch (severity) {
        case StatusPageViewModel.Warn: return AppAppearance.warningColor
        case StatusPageViewModel.Over: return AppAppearance.dangerColor
        }
        return AppAppearance.successColor
    }

    objectName: "tokenUsageCard"
    title: I18n.t("dashboard.status.tokenUsage")
    systemImage: "chart.bar.fill"
    isRefreshing: root.page.summary.isLoadingSessionsSummary
    border.width: root.page.hasGlobalBudget && root.page.overallSeverity !== StatusPageViewModel.Ok ? 1.5 : 0
    border.color: Qt.alpha(root.severityColor(root.page.overallSeverity), 0.5)

    Component.onCompleted: root.page.tokenCardShown()

    StatusEmptyText {
        visible: !root.hasSummary
        text: I18n.t("dashboard.status.noTokenData")
    }

    RowLayout {
        Layout.fillWidth: true
        visible: root.hasSummary
        Text {
            Layout.preferredWidth: 70
            text: I18n.t("dashboard.status.tokenTotal")
            elide: Text.ElideRight
            font.family: "monospace"
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "tokenTotalText"
            text: root.page.totalTokensText
            font.family: "monospace"
            font.pixelSize: Units.fontBody
            font.weight: Font.Medium
            color: AppAppearance.labelColor
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.hasSummary && root.page.hasGlobalBudget
        spacing: Units.spacingS

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }
        BudgetLine {
            visible: root.page.showsBudgetRow
            label: I18n.t("dashboard.status.label.budget")
            value: root.page.budgetUsageText
        }
        Rectangle {
            id: track
            Layout.fillWidth: true
            visible: root.page.showsBudgetRow
            implicitHeight: 6
            radius: 3
            color: AppAppearance.separatorColor
            Rectangle {
                width: track.width * root.page.budgetFraction
                height: parent.height
                radius: 3
                color: root.severityColor(root.page.tokenSeverity)
            }
        }
        BudgetLine {
            visible: root.page.costText.length > 0
            label: root.page.costLabel
            value: root.page.costText
        }
        RowLayout {
            spacing: Units.spacingS
            StatusDot {
                color: root.severityColor(root.page.overallSeverity)
            }
            Text {
                objectName: "budgetStatusText"
                text: root.page.budgetStatusText
                font.pixelSize: Units.fontCaption
                color: root.severityColor(root.page.overallSeverity)
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.hasSummary && !root.page.hasGlobalBudget && topAgents.count > 0
        spacing: 4

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }
        Repeater {
            model: AgentSessionListProxyModel {
                id: topAgents
                sourceModel: root.page.agentSessions
                order: AgentSessionListProxyModel.MostTokens
                limit: 5
            }
            delegate: RowLayout {
                id: agentRow
                required property string agentId
                required property string totalTokensText
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: agentRow.agentId
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: "monospace"
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
                Text {
                    text: agentRow.totalTokensText
                    font.family: "monospace"
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
    }

    component BudgetLine: RowLayout {
        id: line
        required property string label
        required property string value
        Layout.fillWidth: true
        Text {
            text: line.label
            font.family: "monospace"
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
        Item { Layout.fillWidth: true }
        Text {
            text: line.value
            font.family: "monospace"
            font.pixelSize: Units.fontCaption
            font.weight: Font.Medium
            color: AppAppearance.labelColor
        }
    }
}
