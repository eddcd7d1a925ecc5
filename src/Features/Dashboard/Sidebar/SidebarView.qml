import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// Inputs the main window hands the sidebar:
//   required property DashboardViewModel dashboard
// Until the full sidebar lands this shows the wordmark and a few pages.
Rectangle {
    id: root

    required property DashboardViewModel dashboard

    color: AppAppearance.controlBackgroundColor

    component NavRow: ItemDelegate {
        id: row
        required property int tab
        required property string title

        signal picked(int tab)

        Layout.fillWidth: true
        Layout.preferredHeight: Units.controlHeightM
        highlighted: false
        font: DashboardTypography.sidebarRow
        background: Rectangle {
            radius: Units.radiusM
            color: row.checked ? AppAppearance.selectionBackgroundColor
                               : (row.hovered ? AppAppearance.hoverBackgroundColor : "transparent")
        }
        contentItem: Text {
            text: row.title
            font: row.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: AppAppearance.labelColor
        }
        onClicked: row.picked(row.tab)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Units.spacingM
        spacing: Units.spacingXS

        BrandTextView {
            Layout.bottomMargin: Units.spacingM
            Layout.leftMargin: Units.spacingS
        }

        NavRow {
            tab: DashboardTab.Chat
            title: I18n.t("dashboard.tab.chat")
            checked: root.dashboard.selectedTab === DashboardTab.Chat
            onPicked: tab => root.dashboard.selectTab(tab)
        }
        NavRow {
            tab: DashboardTab.Status
            title: I18n.t("dashboard.tab.status")
            checked: root.dashboard.selectedTab === DashboardTab.Status
            onPicked: tab => root.dashboard.selectTab(tab)
        }
        NavRow {
            tab: DashboardTab.Skills
            title: I18n.t("dashboard.tab.skills")
            checked: root.dashboard.selectedTab === DashboardTab.Skills
            onPicked: tab => root.dashboard.selectTab(tab)
        }
        NavRow {
            tab: DashboardTab.Plugins
            title: I18n.t("dashboard.tab.plugins")
            checked: root.dashboard.selectedTab === DashboardTab.Plugins
            onPicked: tab => root.dashboard.selectTab(tab)
        }
        NavRow {
            tab: DashboardTab.Config
            title: I18n.t("dashboard.tab.configuration")
            checked: root.dashboard.selectedTab === DashboardTab.Config
            onPicked: tab => root.dashboard.selectTab(tab)
        }

        Item { Layout.fillHeight: true }
    }
}
