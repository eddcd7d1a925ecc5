import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Features.Markdown
import Zorvath.Features.Skills
import Zorvath.Localization

// The open skill's card: its name and status chips, the actions its state
// allows, its description and its documentation. Removal asks first.
Item {
    id: root

    required property SkillDetailCardViewModel card

    objectName: "skillCatalogDetailSheet"
    implicitWidth: 640
    implicitHeight: content.implicitHeight + 2 * 28

    Column {
        id: content
        x: 28
        y: 28
        width: root.width - 2 * 28

        Item {
            width: parent.width
            implicitHeight: Math.max(titles.implicitHeight, controls.implicitHeight) + 16
            height: implicitHeight

            Column {
                id: titles
                width: parent.width - controls.width - 16
                spacing: 10

                Text {
                    objectName: "detailTitle"
                    width: parent.width
                    text: root.card.displayName
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    spacing: Units.spacingS
                    Repeater {
                        objectName: "detailChips"
                        model: root.card.chips
                        delegate: DetailChip {
                            required property string modelData
                            title: modelData
                        }
                    }
                }
            }
            Row {
                id: controls
                anchors.right: parent.right
                spacing: Units.spacingS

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
                AbstractButton {
                    objectName: "detailCloseButton"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 24
                    implicitHeight: 24
                    onClicked: root.card.close()
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            name: "xmark"
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                    background: null
                    UnifiedTooltipAnchor {
                        anchors.fill: parent
                        title: I18n.t("catalog.action.close")
                    }
                }
            }
        }

        TextEdit {
            objectName: "detailSummary"
            width: parent.width
            bottomPadding: 20
            text: root.card.summary
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 16
            color: AppAppearance.secondaryLabelColor
            selectionColor: AppAppearance.selectionBackgroundColor
        }
        Text {
            bottomPadding: Units.spacingS
            text: I18n.t("catalog.detail.description")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: AppAppearance.secondaryLabelColor
        }
        Rectangle {
            objectName: "documentationBox"
            width: parent.width
            height: 344
            radius: 16
            color: Qt.alpha(AppAppearance.controlBackgroundColor, 0.38)
            border.width: 1
            border.color: Qt.alpha(AppAppearance.primaryColor, 0.1)
            clip: true

            Flickable {
                id: documentationScroll
                anchors.fill: parent
                contentHeight: documentation.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                TextEdit {
                    id: documentation
                    objectName: "documentationText"
                    width: documentationScroll.width
                    leftPadding: 34
                    rightPadding: 34
                    topPadding: 28
                    bottomPadding: 28
                    // Relative links resolve against nothing.
                    baseUrl: "about:blank"
                    textFormat: TextEdit.RichText
                    text: MarkdownDocumentFormat.htmlWithoutPictures(root.card.documentation,
                                                                     AppAppearance.controlFillColor,
                                                                     AppAppearance.tertiaryLabelColor,
                                                                     AppAppearance.infoColor,
                                                                     AppAppearance.separatorColor)
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.labelColor
                    selectionColor: AppAppearance.selectionBackgroundColor
                    onLinkActivated: link => {
                        if (MarkdownDocumentFormat.opensExternally(link))
                            Qt.openUrlExternally(link)
                    }
                }
            }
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
    Dialog {
        id: removalConfirmation
        objectName: "skillRemovalConfirmation"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(360, parent ? parent.width - 2 * Units.spacingXL : 360)
        title: I18n.t("skills.alert.removeTitle")
        closePolicy: Popup.CloseOnEscape
        onClosed: root.card.cancelRemoval()

        Label {
            width: removalConfirmation.availableWidth
            text: root.card.removalMessage
            color: AppAppearance.labelColor
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: Units.spacingS
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "cancelRemovalButton"
                Layout.bottomMargin: Units.spacingM
                text: I18n.t("catalog.action.cancel")
                onClicked: root.card.cancelRemoval()
            }
            SettingsButton {
                objectName: "confirmRemovalButton"
                Layout.rightMargin: Units.spacingM
                Layout.bottomMargin: Units.spacingM
                text: I18n.t("catalog.action.remove", "Remove")
                prominent: true
                tint: AppAppearance.dangerColor
                onClicked: root.card.confirmRemoval()
            }
        }
    }
}
