import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Features.Markdown
import Zorvath.Features.Plugins
import Zorvath.Localization

// The open plugin's card: its name and status chips, the actions its state
// allows, a summary and its documentation. Uninstalling asks first.
Item {
    id: root

    required property PluginDetailCardViewModel card

    objectName: "pluginCatalogDetailSheet"
    implicitWidth: 640
    implicitHeight: content.implicitHeight + 2 * 28

    Column {
        id: content
        x: 28
        y: 28
        width: root.width - 2 * 28

        Item {
            width: parent.width
            implicitHeight: Math.max(titles.implicitHeight, controls.implicitHeight) + Units.spacingL
            height: implicitHeight

            Column {
                id: titles
                width: parent.width - controls.width - Units.spacingL
                spacing: 10

                Text {
                    objectName: "detailTitle"
                    width: parent.width
                    text: root.card.displayName
                    font.pixelSize: Units.fontTitle
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    spacing: Units.spacingS
                    Repeater {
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
                AbstractButton {
                    objectName: "detailCloseButton"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: Units.controlHeightS
                    implicitHeight: Units.controlHeightS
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
            font.pixelSize: Units.fontHeadline + 1
            color: AppAppearance.secondaryLabelColor
            selectionColor: AppAppearance.selectionBackgroundColor
        }
        Text {
            bottomPadding: Units.spacingS
            text: I18n.t("catalog.detail.description")
            font.pixelSize: Units.fontSmall
            font.weight: Font.DemiBold
            color: AppAppearance.secondaryLabelColor
        }
        Rectangle {
            objectName: "documentationBox"
            width: parent.width
            height: 344
            radius: Units.radiusXL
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
                    // Relative links and images resolve against nothing.
                    baseUrl: "about:blank"
                    textFormat: TextEdit.RichText
                    text: MarkdownDocumentFormat.html(root.card.documentation, AppAppearance.controlFillColor,
                                                         AppAppearance.tertiaryLabelColor, AppAppearance.infoColor,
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

    Dialog {
        id: uninstallConfirm
        objectName: "uninstallConfirm"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(360, parent ? parent.width - 2 * Units.spacingXL : 360)
        title: I18n.t("plugins.alert.uninstallTitle")

        Label {
            width: uninstallConfirm.availableWidth
            text: root.card.uninstallMessage
            color: AppAppearance.labelColor
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: Units.spacingS
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "cancelUninstallButton"
                Layout.bottomMargin: Units.spacingM
                text: I18n.t("catalog.action.cancel")
                onClicked: uninstallConfirm.close()
            }
            SettingsButton {
                objectName: "confirmUninstallButton"
                Layout.rightMargin: Units.spacingM
                Layout.bottomMargin: Units.spacingM
                text: I18n.t("catalog.action.uninstall")
                prominent: true
                tint: AppAppearance.dangerColor
                onClicked: {
                    uninstallConfirm.close()
                    root.card.uninstall()
                }
            }
        }
    }
}
