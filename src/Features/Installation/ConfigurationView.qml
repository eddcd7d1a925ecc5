import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Installation
import Zorvath.Localization

// The gateway's access token: typed or generated, then saved with Continue.
// A failed save shows its reason under the token card.
WizardPage {
    id: root

    required property InstallationViewModel viewModel

    readonly property InstallationState state: viewModel.installationState

    Item { Layout.fillHeight: true }
    WizardPageHeader {
        Layout.fillWidth: true
        title: I18n.t("install.config.title")
        subtitle: I18n.t("install.config.subtitle")
    }
    WizardCard {
        objectName: "tokenCard"
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin
        Layout.rightMargin: WizardMetrics.wideCardMargin
        padding: Units.spacingXL
        spacing: Units.spacingS

        Label {
            text: I18n.t("install.config.authToken")
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: WizardMetrics.tokenRowMaxWidth
            spacing: Units.spacingS
            TextField {
                id: tokenField
                objectName: "tokenField"
                Accessible.name: placeholderText
                Layout.fillWidth: true
                implicitHeight: Units.controlHeightM
                text: root.viewModel.gatewayAuthToken
                placeholderText: I18n.t("install.config.tokenPlaceholder")
                font.family: "monospace"
                font.pixelSize: Units.fontBody
                color: AppAppearance.labelColor
                placeholderTextColor: AppAppearance.tertiaryLabelColor
                selectByMouse: true
                onTextEdited: root.viewModel.gatewayAuthToken = text
                background: Rectangle {
                    radius: Units.radiusS
                    color: AppAppearance.windowBackgroundColor
                    border.width: tokenField.activeFocus ? 2 : 1
                    border.color: root.viewModel.gatewayAuthTokenTooShort ? AppAppearance.dangerColor
                                  : tokenField.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
                }
            }
            WizardButton {
                objectName: "generateButton"
                buttonWidth: implicitWidth
                leftPadding: Units.spacingM
                rightPadding: Units.spacingM
                leadingSymbol: "dice"
                text: I18n.t("install.action.generate")
                onClicked: root.viewModel.generateRandomToken()
            }
        }
        Label {
            objectName: "tokenTooShort"
            visible: root.viewModel.gatewayAuthTokenTooShort
            Layout.fillWidth: true
            text: I18n.t("install.config.tokenTooShort")
            font.pixelSize: Units.fontCaption
            color: AppAppearance.dangerColor
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: I18n.t("install.config.tokenHelp")
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
            wrapMode: Text.Wrap
        }
    }
    Label {
        objectName: "saveError"
        visible: root.state.hasError && !root.state.isInstalling
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin
        Layout.rightMargin: WizardMetrics.wideCardMargin
        Layout.topMargin: -Units.spacingL
        text: root.state.errorMessage
        color: AppAppearance.dangerColor
        font.pixelSize: Units.fontSmall
        wrapMode: Text.Wrap
    }
    WizardCard {
        objectName: "explanationBox"
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin
        Layout.rightMargin: WizardMetrics.wideCardMargin
        tint: AppAppearance.infoColor
        radius: Units.radiusM
        padding: Units.spacingL

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingM
            SymbolIcon {
                Layout.preferredWidth: Units.iconL
                Layout.preferredHeight: Units.iconL
                name: "info.circle.fill"
                color: AppAppearance.infoColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXS
                Label {
                    text: I18n.t("install.config.whyToken")
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                Label {
                    Layout.fillWidth: true
                    text: I18n.t("install.config.whyTokenDetail")
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    Item { Layout.fillHeight: true }

    footerSpansCards: true
    footer: [
        Item { Layout.fillWidth: true },
        WizardButton {
            objectName: "continueButton"
            prominent: true
            buttonWidth: WizardMetrics.wideButtonWidth
            enabled: root.viewModel.canSaveConfiguration
            trailingSymbol: "arrow.right"
            text: I18n.t("install.action.continue")
            onClicked: root.viewModel.beginSaveConfiguration()
        }
    ]
}
