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

    // Each question is made from its file while it is asked: a dialog kept
    // hidden on the page went through its layout, and a binding loop, at
    // every resize.
    FileLoader {
        visible: false
        file: Qt.resolvedUrl("RepairConfirmationDialog.qml")
        isWanted: root.page.showSafeRepairConfirm
        initialProperties: ({
            objectName: "safeRepairDialog",
            shown: true,
            title: I18n.t("repair.safe.confirm.title"),
            message: I18n.t("repair.safe.confirm.message"),
            proceedTitle: I18n.t("repair.safe.confirm.proceed")
        })
        onLoaded: {
            const dialog = item as RepairConfirmationDialog
            dialog.proceed.connect(root.page.confirmSafeRepair)
            dialog.cancel.connect(root.page.cancelRepair)
        }
    }

    FileLoader {
        visible: false
        file: Qt.resolvedUrl("RepairConfirmationDialog.qml")
        isWanted: root.page.showEmergencyRepairConfirm
        initialProperties: ({
            objectName: "emergencyRepairDialog",
            shown: true,
            title: I18n.t("repair.emergency.confirm.title"),
            message: I18n.t("repair.emergency.confirm.message"),
            proceedTitle: I18n.t("repair.emergency.confirm.proceed"),
            destructive: true
        })
        onLoaded: {
            const dialog = item as RepairConfirmationDialog
            dialog.proceed.connect(root.page.confirmEmergencyRepair)
            dialog.cancel.connect(root.page.cancelRepair)
        }
    }
}
