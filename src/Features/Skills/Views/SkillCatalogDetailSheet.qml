import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.CatalogKit
import Zorvath.Features.Skills
import Zorvath.Localization

// The open skill's card: install, or upgrade and removal, as its state
// allows; a bundled skill shows that it is installed. Removal asks first.
CatalogDetailSheet {
    id: root

    required property SkillDetailCardViewModel card

    objectName: "skillCatalogDetailSheet"
    detailCard: root.card
    showsPictures: false

    SkillPillButton {
        objectName: "detailInstallButton"
        visible: !root.card.isInstalled
        tone: CatalogActionButtonStyle.Install
        isDisabled: root.card.isInstalling
        title: root.card.isInstalling ? I18n.t("catalog.action.installing") : I18n.t("catalog.action.install")
        onClicked: root.card.install()
    }
    SkillPillButton {
        objectName: "detailUpgradeButton"
        visible: root.card.isInstalled && root.card.canRemove && root.card.isUpdateAvailable
        tone: CatalogActionButtonStyle.Install
        isDisabled: root.card.isUpgrading || root.card.isRemoving
        title: root.card.isUpgrading ? I18n.t("catalog.action.upgrading", "Upgrading...")
                                     : I18n.t("catalog.action.upgrade", "Upgrade")
        onClicked: root.card.upgrade()
    }
    SkillPillButton {
        objectName: "detailUninstallButton"
        visible: root.card.isInstalled && root.card.canRemove
        tone: CatalogActionButtonStyle.Destructive
        isDisabled: root.card.isUpgrading || root.card.isRemoving
        title: root.card.isRemoving ? I18n.t("catalog.action.removing") : I18n.t("catalog.action.uninstall")
        onClicked: root.card.requestRemoval()
    }
    Rectangle {
        objectName: "detailInstalledBadge"
        visible: root.card.isInstalled && !root.card.canRemove
        anchors.verticalCenter: parent.verticalCenter
        width: badgeText.implicitWidth + 20
        height: badgeText.implicitHeight + 8
        radius: 6
        color: Qt.alpha(AppAppearance.secondaryLabelColor, 0.12)

        Text {
            id: badgeText
            anchors.centerIn: parent
            text: I18n.t("catalog.status.installed")
            font.pixelSize: 11
            font.weight: Font.Medium
            color: AppAppearance.secondaryLabelColor
        }
    }

    Connections {
        target: root.card
        function onRemovalPendingChanged() {
            if (root.card.isRemovalPending)
                removalConfirmation.open()
            else
                removalConfirmation.close()
        }
    }
    CatalogConfirmDialog {
        id: removalConfirmation
        objectName: "skillRemovalConfirmation"
        title: I18n.t("skills.alert.removeTitle")
        message: root.card.removalMessage
        confirmText: I18n.t("catalog.action.remove", "Remove")
        cancelButtonName: "cancelRemovalButton"
        confirmButtonName: "confirmRemovalButton"
        closePolicy: Popup.CloseOnEscape
        onClosed: root.card.cancelRemoval()
        onCancelled: root.card.cancelRemoval()
        onConfirmed: root.card.confirmRemoval()
    }
}
