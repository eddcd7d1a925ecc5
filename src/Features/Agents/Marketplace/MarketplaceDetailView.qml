import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Features.Markdown
import Zorvath.Localization

// One catalogue entry in full, with its recruit action: shown in the main
// window's modal overlay, one page per opened entry.
Rectangle {
    id: root

    required property MarketplaceDetailViewModel detail

    signal close()

    readonly property int recruitButtonState: root.detail.isInstalling ? CatalogActionButtonStyle.Loading
                                             : root.detail.isInstalled ? CatalogActionButtonStyle.Completed
                                             : CatalogActionButtonStyle.Normal

    objectName: "marketplaceDetail"
    width: 640
    implicitHeight: column.implicitHeight + 2 * 28
    radius: 18
    color: AppAppearance.windowBackgroundColor
    border.width: 1
    border.color: Qt.alpha(AppAppearance.primaryColor, 0.10)

    Component.onCompleted: root.detail.checkInstalled()

    Connections {
        target: root.detail
        function onInstallErrorChanged() {
            if (root.detail.installError !== "")
                failureAlert.open()
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 28
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: Units.spacingL
            spacing: Units.spacingL

            AgentAvatarImage { size: 56 }
            ColumnLayout {
                spacing: 6
                Text {
                    objectName: "detailName"
                    text: root.detail.name
                    font.pixelSize: Units.fontTitle
                    font.weight: Font.Bold
                    color: AppAppearance.labelColor
                }
                RowLayout {
                    spacing: Units.spacingS
                    Rectangle {
                        implicitWidth: badge.implicitWidth + 2 * Units.spacingS
                        implicitHeight: badge.implicitHeight + 6
                        radius: Units.radiusS
                        color: Qt.alpha(AppAppearance.accentColor, 0.15)
                        Text {
                            id: badge
                            anchors.centerIn: parent
                            text: root.detail.division
                            font.pixelSize: Units.fontCaption
                            font.weight: Font.Medium
                            color: AppAppearance.accentColor
                        }
                    }
                    Rectangle {
                        objectName: "colorDot"
                        visible: root.detail.hasColor
                        implicitWidth: 10
                        implicitHeight: 10
                        radius: 5
                        color: root.detail.color
                    }
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: Units.spacingL }
            CatalogActionButton {
                objectName: "recruitButton"
                implicitWidth: 100
                implicitHeight: 30
                title: I18n.t("agents.action.recruit")
                loadingTitle: I18n.t("agents.action.recruiting")
                completedTitle: I18n.t("agents.action.recruited")
                systemImage: "arrow.down.circle"
                completedSystemImage: "checkmark.circle.fill"
                tone: CatalogActionButtonStyle.Install
                buttonState: root.recruitButtonState
                onClicked: root.detail.installAgent()
            }
            AbstractButton {
                objectName: "detailCloseButton"
                implicitWidth: 24
                implicitHeight: 24
                enabled: !root.detail.isInstalling
                opacity: enabled ? 1 : 0.4
                onClicked: root.close()
                contentItem: SymbolIcon {
                    name: "xmark"
                    color: AppAppearance.secondaryLabelColor
                }
                UnifiedTooltipAnchor {
                    anchors.fill: parent
                    title: I18n.t("catalog.action.close")
                }
            }
        }

        TextEdit {
            Layout.fillWidth: true
            Layout.bottomMargin: 18
            text: root.detail.description
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.pixelSize: 16
            color: AppAppearance.secondaryLabelColor
        }

        Text {
            visible: root.detail.vibe !== ""
            Layout.bottomMargin: Units.spacingS
            text: I18n.t("agents.detail.vibe")
            font.pixelSize: Units.fontSmall
            font.weight: Font.DemiBold
            color: AppAppearance.secondaryLabelColor
        }
        TextEdit {
            objectName: "detailVibe"
            visible: root.detail.vibe !== ""
            Layout.fillWidth: true
            Layout.bottomMargin: 18
            text: root.detail.vibe
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.pixelSize: Units.fontBodyLarge
            font.italic: true
            color: AppAppearance.secondaryLabelColor
        }

        AbstractButton {
            objectName: "personaToggle"
            Layout.bottomMargin: root.detail.showContent ? Units.spacingS : 0
            onClicked: root.detail.showContent = !root.detail.showContent
            Accessible.name: I18n.t("agents.detail.personaContent")
            Accessible.onPressAction: root.detail.showContent = !root.detail.showContent
            contentItem: RowLayout {
                spacing: Units.spacingS
                Text {
                    text: I18n.t("agents.detail.personaContent")
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                SymbolIcon {
                    Layout.preferredWidth: Units.iconS
                    Layout.preferredHeight: Units.iconS
                    name: "chevron.down"
                    rotation: root.detail.showContent ? 180 : 0
                    color: AppAppearance.secondaryLabelColor
                    Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                }
            }
        }

        Rectangle {
            objectName: "personaPreview"
            visible: root.detail.showContent
            Layout.fillWidth: true
            Layout.preferredHeight: 344
            radius: Units.radiusXL
            color: Qt.alpha(AppAppearance.controlBackgroundColor, 0.38)
            border.width: 1
            border.color: Qt.alpha(AppAppearance.primaryColor, 0.10)
            clip: true

            Flickable {
                id: personaScroll
                anchors.fill: parent
                contentWidth: width
                contentHeight: persona.implicitHeight + 2 * 28
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

                NativeMarkdownView {
                    id: persona
                    x: 34
                    y: 28
                    width: personaScroll.width - 2 * 34
                    content: root.detail.content
                }
            }
        }
    }

    Dialog {
        id: failureAlert
        objectName: "recruitFailedAlert"
        anchors.centerIn: parent
        modal: true
        width: 420
        closePolicy: Popup.CloseOnEscape
        title: I18n.t("agents.alert.recruitFailed")
        padding: Units.spacingL
        onClosed: root.detail.clearInstallError()

        background: Rectangle {
            radius: Units.radiusL
            color: AppAppearance.cardBackgroundColor
            border.color: AppAppearance.separatorColor
        }
        header: Text {
            padding: Units.spacingL
            bottomPadding: 0
            text: failureAlert.title
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        contentItem: Text {
            text: root.detail.installError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            SettingsButton {
                Layout.margins: Units.spacingM
                prominent: true
                text: I18n.t("agents.alert.ok")
                onClicked: failureAlert.close()
            }
        }
    }
}
