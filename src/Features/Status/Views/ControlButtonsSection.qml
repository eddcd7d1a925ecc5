import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Status
import Zorvath.Localization

// Start, stop and restart the gateway service, and repair it: the safe repair
// first, the emergency repair only after a safe repair that could not mend it.
ColumnLayout {
    id: root

    required property StatusPageViewModel page

    objectName: "controlButtonsSection"
    spacing: Units.spacingM

    RowLayout {
        Layout.fillWidth: true
        spacing: Units.spacingM
        SettingsButton {
            objectName: "startServiceButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: Units.controlHeightL
            iconName: "play.fill"
            text: I18n.t("common.action.start")
            prominent: true
            tint: AppAppearance.successColor
            enabled: root.page.canStart
            onClicked: root.page.startService()
        }
        SettingsButton {
            objectName: "stopServiceButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: Units.controlHeightL
            iconName: "stop.fill"
            text: I18n.t("common.action.stop")
            tinted: true
            tint: AppAppearance.dangerColor
            enabled: root.page.canStop
            onClicked: root.page.stopService()
        }
        SettingsButton {
            objectName: "restartServiceButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: Units.controlHeightL
            iconName: "arrow.clockwise"
            text: I18n.t("common.action.restart")
            enabled: root.page.canRestart
            onClicked: root.page.restartService()
        }
    }

    SettingsButton {
        objectName: "safeRepairButton"
        Layout.fillWidth: true
        implicitHeight: Units.controlHeightL
        iconName: "wrench.and.screwdriver"
        text: I18n.t("repair.action.safeRepair")
        tinted: true
        tint: AppAppearance.warningColor
        enabled: root.page.canSafeRepair
        onClicked: root.page.requestSafeRepair()
    }

    SettingsInlineRefreshStatus {
        Layout.alignment: Qt.AlignHCenter
        isRefreshing: root.page.isPerformingAction
        text: I18n.t("settings.updating", "Updating...")
    }

    RepairConfirmationDialog {
        objectName: "safeRepairDialog"
        shown: root.page.showSafeRepairConfirm
        title: I18n.t("repair.safe.confirm.title")
        message: I18n.t("repair.safe.confirm.message")
        proceedTitle: I18n.t("repair.safe.confirm.proceed")
        onProceed: root.page.confirmSafeRepair()
        onCancel: root.page.cancelRepair()
    }

    RepairConfirmationDialog {
        objectName: "emergencyRepairDialog"
        shown: root.page.showEmergencyRepairConfirm
        title: I18n.t("repair.emergency.confirm.title")
        message: I18n.t("repair.emergency.confirm.message")
        proceedTitle: I18n.t("repair.emergency.confirm.proceed")
        destructive: true
        onProceed: root.page.confirmEmergencyRepair()
        onCancel: root.page.cancelRepair()
    }
}
