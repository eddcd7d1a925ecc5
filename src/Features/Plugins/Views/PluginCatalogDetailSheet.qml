import QtQuick
import Zorvath.Features.CatalogKit
import Zorvath.Features.Plugins
import Zorvath.Localization

// The open plugin's card: install, or update, uninstall and the loaded
// toggle, as its state allows. Uninstalling asks first.
CatalogDetailSheet {
    id: root

    required property PluginDetailCardViewModel card

    objectName: "pluginCatalogDetailSheet"
    detailCard: root.card

    PluginPillButton {
        objectName: "detailInstallButton"
        visible: !root.card.isInstalled
        width: 92
        tone: PluginPillButtonStyle.Install
        installing: root.card.isInstalling
        isDisabled: root.card.isInstalling || !root.card.isInstallable
        title: root.card.isInstalling ? I18n.t("catalog.action.installing")
               : !root.card.isInstallable ? I18n.t("catalog.status.unavailable")
               : I18n.t("catalog.action.install")
        onClicked: root.card.install()
    }
    PluginPillButton {
        objectName: "detailUpdateButton"
        visible: root.card.isInstalled && root.card.isGlobal
        width: 76
        tone: PluginPillButtonStyle.Neutral
        isDisabled: root.card.isPerformingAction
        title: I18n.t("catalog.action.update")
        onClicked: root.card.update()
    }
    PluginPillButton {
        objectName: "detailUninstallButton"
        visible: root.card.isInstalled && root.card.isGlobal
        width: 86
        tone: PluginPillButtonStyle.Destructive
        isDisabled: root.card.isPerformingAction
        title: I18n.t("catalog.action.uninstall")
        onClicked: uninstallConfirm.open()
    }
    PluginPillButton {
        objectName: "detailToggleButton"
        visible: root.card.isInstalled
        width: 82
        tone: root.card.isEnabled ? PluginPillButtonStyle.Neutral : PluginPillButtonStyle.Install
        isDisabled: root.card.isPerformingAction
        title: root.card.isEnabled ? I18n.t("catalog.action.disable") : I18n.t("catalog.action.enable")
        onClicked: root.card.isEnabled ? root.card.disable() : root.card.enable()
    }

    CatalogConfirmDialog {
        id: uninstallConfirm
        objectName: "uninstallConfirm"
        title: I18n.t("plugins.alert.uninstallTitle")
        message: root.card.uninstallMessage
        confirmText: I18n.t("catalog.action.uninstall")
        cancelButtonName: "cancelUninstallButton"
        confirmButtonName: "confirmUninstallButton"
        onCancelled: uninstallConfirm.close()
        onConfirmed: {
            uninstallConfirm.close()
            root.card.uninstall()
        }
    }
}
