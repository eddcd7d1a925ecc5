import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// A page whose screen has not been built yet: its title and a quiet note.
Rectangle {
    id: root

    required property int tab

    objectName: "tabPlaceholderPage"
    color: AppAppearance.windowBackgroundColor

    readonly property string title: {
        switch (root.tab) {
        case DashboardTab.Budget: return I18n.t("dashboard.tab.budget")
        case DashboardTab.Billing: return I18n.t("dashboard.tab.billing")
        case DashboardTab.Persona: return I18n.t("dashboard.tab.persona")
        case DashboardTab.SubAgents: return I18n.t("dashboard.tab.subAgents")
        case DashboardTab.Market: return I18n.t("dashboard.tab.market")
        case DashboardTab.TasksLogs: return I18n.t("dashboard.tab.automation")
        case DashboardTab.Config: return I18n.t("dashboard.tab.configuration")
        case DashboardTab.Skills: return I18n.t("dashboard.tab.skills")
        case DashboardTab.Models: return I18n.t("dashboard.tab.models")
        case DashboardTab.Channels: return I18n.t("dashboard.tab.channels")
        case DashboardTab.Plugins: return I18n.t("dashboard.tab.plugins")
        case DashboardTab.Cron: return I18n.t("dashboard.tab.cron")
        default: return I18n.t("dashboard.tab.chat")
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Units.spacingXXL, 420)
        spacing: Units.spacingS

        Text {
            objectName: "tabPlaceholderTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font.pixelSize: Units.fontTitle2
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("dashboard.page.comingSoon")
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
    }
}
