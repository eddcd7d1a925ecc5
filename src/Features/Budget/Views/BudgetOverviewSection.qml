import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Budget

// The usage of the global budget rule, with the page's refresh button.
BudgetSectionCard {
    id: root

    required property BudgetPageViewModel page
    readonly property BudgetPageModel contents: root.page.contents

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
            onClicked: root.page.refreshBudgets()
            UnifiedTooltipAnchor {
                anchors.fill: parent
                title: I18n.t("common.action.refresh", "Refresh")
            }
        },
        SettingsInlineRefreshStatus {
            isRefreshing: root.page.isLoadingBudgets
        }
    ]

    BudgetGaugeCard {
        objectName: "globalGauge"
        visible: root.contents.hasGlobalSnapshot
        Layout.fillWidth: true
        title: qsTr("Total Tokens")
        used: root.contents.globalUsedText
        limit: root.contents.globalLimitText
        percentText: root.contents.globalPercentText
        percent: root.contents.globalPercent
        status: root.contents.globalStatus
        hasLimit: root.contents.globalHasLimit
    }
    Text {
        objectName: "noGlobalRuleText"
        visible: !root.contents.hasGlobalSnapshot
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
