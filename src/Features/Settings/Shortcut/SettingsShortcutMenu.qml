import QtQuick
import Zorvath.Features.Settings
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The shortcut panel's card: account header, billing and budget summaries,
// "All settings" and log-in or log-out, on light glass, 280 wide.
Item {
    id: root

    required property SettingsShortcutMenuViewModel viewModel
    readonly property SettingsShortcutColors colors: SettingsShortcutColors {}

    // Asks for fresh data behind the summaries; run each time the menu comes into view.
    signal loadShortcutData
    signal dismiss
    signal openSettingsSection(string section)

    objectName: "settingsShortcutMenu"
    implicitWidth: 280
    implicitHeight: stack.implicitHeight + 24

    onVisibleChanged: {
        if (root.visible)
            root.loadShortcutData()
    }
    Component.onCompleted: {
        if (root.visible)
            root.loadShortcutData()
    }

    SettingsShortcutLiquidDropBackground {
        anchors.fill: parent
        cornerRadius: 18
    }

    ColumnLayout {
        id: stack
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        RowLayout {
            objectName: "accountHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 9

            SymbolIcon {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                name: "person.crop.circle.fill"
                color: root.colors.secondaryText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    objectName: "accountDisplayName"
                    Layout.fillWidth: true
                    text: root.viewModel.displayName
                    color: root.colors.primaryText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    Layout.fillWidth: true
                    text: root.viewModel.isSignedIn ? I18n.t("Signed in") : I18n.t("Not signed in")
                    color: root.colors.secondaryText
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                objectName: "planBadge"
                visible: root.viewModel.planBadge.length > 0
                readonly property color levelColor: root.viewModel.planLevel === "max" ? "#9b4dd8"
                                                  : root.viewModel.planLevel === "pro" ? "#1f7ae0" : "#7d8590"
                implicitWidth: badgeText.implicitWidth + 12
                implicitHeight: badgeText.implicitHeight + 4
                radius: 6
                color: Qt.alpha(levelColor, 0.14)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: root.viewModel.planBadge
                    color: parent.levelColor
                    font.pixelSize: 9
                    font.bold: true
                }
            }
        }

        SettingsShortcutSummaryRow {
            objectName: "billingRow"
            Layout.fillWidth: true
            title: I18n.t("Billing")
            systemImage: "creditcard"
            trailingSummary: root.viewModel.billingSummary
            hasMeter: root.viewModel.hasBillingMeter
            meterValue: root.viewModel.billingMeter
        }
        SettingsShortcutSummaryRow {
            objectName: "budgetRow"
            Layout.fillWidth: true
            title: I18n.t("Budget")
            systemImage: "dollarsign.gauge.chart.lefthalf.righthalf"
            trailingSummary: root.viewModel.budgetSummary
            hasMeter: root.viewModel.hasBudgetMeter
            meterValue: root.viewModel.budgetMeter
        }

        MenuSeparator {}

        SettingsShortcutActionRow {
            objectName: "allSettingsRow"
            Layout.fillWidth: true
            title: I18n.t("All settings")
            systemImage: "gearshape"
            onClicked: root.openSettingsSection("profile")
        }

        MenuSeparator {}

        SettingsShortcutActionRow {
            objectName: "logInOutRow"
            Layout.fillWidth: true
            title: root.viewModel.isSignedIn ? I18n.t("Log out") : I18n.t("Log in")
            systemImage: root.viewModel.isSignedIn ? "rectangle.portrait.and.arrow.right"
                                                   : "person.crop.circle.badge.plus"
            role: root.viewModel.isSignedIn ? SettingsShortcutRowRole.Destructive : SettingsShortcutRowRole.Normal
            onClicked: {
                root.viewModel.logInOrOut()
                root.dismiss()
            }
        }
    }

    component MenuSeparator: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        implicitHeight: 1
        color: Qt.rgba(0.10, 0.12, 0.16, 0.10)
    }
}
