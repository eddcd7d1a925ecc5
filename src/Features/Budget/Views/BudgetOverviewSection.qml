import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Budget
import Zorvath.Features.Dashboard

// The usage of the global budget rule, with the page's refresh button.
BudgetSectionCard {
    id: root

    required property DashboardViewModel viewModel
    readonly property BudgetPageModel page: root.viewModel.budgetPage

    objectName: "budgetOverviewSection"
    title: qsTr("Budget Overview")
    symbol: "dollarsign.gauge.chart.lefthalf.righthalf"

    header: [
        ToolButton {
            objectName: "budgetRefreshButton"
            Layout.preferredWidth: Units.controlHeightS
            Layout.preferredHeight: Units.controlHeightS
            background: null
            padding: Units.spacingXXS
            contentItem: SymbolIcon {
                name: "arrow.clockwise"
                color: AppAppearance.secondaryLabelColor
            }
            onClicked: root.viewModel.refreshBudgets()
            UnifiedTooltipAnchor {
                anchors.fill: parent
                title: I18n.t("common.action.refresh", "Refresh")
            }
        },
        SettingsInlineRefreshStatus {
            isRefreshing: root.viewModel.isLoadingBudgets
        }
    ]

    BudgetGaugeCard {
        objectName: "globalGauge"
        visible: root.page.hasGlobalSnapshot
        Layout.fillWidth: true
        title: qsTr("Total Tokens")
        used: root.page.globalUsedText
        limit: root.page.globalLimitText
        percentText: root.page.globalPercentText
        percent: root.page.globalPercent
        status: root.page.globalStatus
        hasLimit: root.page.globalHasLimit
    }
    Text {
        objectName: "noGlobalRuleText"
        visible: !root.page.hasGlobalSnapshot
        Layout.fillWidth: true
        Layout.minimumHeight: 2 * Units.spacingXXL
        text: qsTr("No global budget rule configured. Add one below to start tracking.")
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
