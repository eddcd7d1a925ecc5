import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Core.Install
import Zorvath.DesignSystem
import Zorvath.Features.Installation
import Zorvath.Localization

// The last page: starts the gateway the moment it is shown, sums up what
// was installed, follows the start and hands over to the dashboard.
WizardPage {
    id: root

    required property InstallationViewModel viewModel

    readonly property InstallationState state: viewModel.installationState
    readonly property SystemEnvironment probe: viewModel.systemEnvironment
    // The gateway's row and status block: "starting", "running", "failed" or "".
    readonly property string gatewayPhase: viewModel.gatewayStarting ? "starting"
                                           : viewModel.gatewayStarted ? "running"
                                           : viewModel.hasGatewayError ? "failed" : ""

    signal finish()

    Component.onCompleted: viewModel.beginGatewayStart()

    Item { Layout.fillHeight: true }
    WizardPageHeader {
        Layout.fillWidth: true
        spacing: Units.spacingL
        // A failed start is not a finished setup: the header says what is left.
        title: I18n.t(root.gatewayPhase === "failed" ? "install.complete.titleGatewayFailed" : "install.complete.title")
        subtitle: I18n.t(root.gatewayPhase === "failed" ? "install.complete.subtitleGatewayFailed" : "install.complete.subtitle")
    }
    WizardCard {
        objectName: "summaryCard"
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin
        Layout.rightMargin: WizardMetrics.wideCardMargin
        padding: Units.spacingXL
        spacing: Units.spacingL

        SummaryRow {
            objectName: "nodeSummary"
            Layout.fillWidth: true
            icon: "checkmark.circle.fill"
            title: "Node.js"
            value: root.probe.hasNode ? root.probe.nodeVersion : I18n.t("install.status.installed")
            tint: AppAppearance.successColor
        }
        SummaryRow {
            objectName: "orvaneSummary"
            Layout.fillWidth: true
            icon: "checkmark.circle.fill"
            title: "Orvane"
            value: root.probe.hasOrvane ? root.probe.orvaneVersion : I18n.t("install.status.installed")
            tint: AppAppearance.successColor
        }
        SummaryRow {
            objectName: "configurationSummary"
            visible: root.state.configurationComplete
            Layout.fillWidth: true
            icon: "checkmark.circle.fill"
            title: I18n.t("install.complete.configuration")
            value: I18n.t("install.status.completed")
            tint: AppAppearance.successColor
        }
        SummaryRow {
            objectName: "gatewaySummary"
            visible: root.gatewayPhase !== ""
            Layout.fillWidth: true
            icon: root.gatewayPhase === "starting" ? "arrow.clockwise.circle.fill"
                  : root.gatewayPhase === "running" ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
            title: I18n.t("Gateway", "Gateway")
            value: root.gatewayPhase === "starting" ? I18n.t("install.status.starting")
                   : root.gatewayPhase === "running" ? I18n.t("dashboard.status.service.running") : root.viewModel.gatewayError
            tint: root.gatewayPhase === "starting" ? AppAppearance.warningColor
                  : root.gatewayPhase === "running" ? AppAppearance.successColor : AppAppearance.dangerColor
        }
    }
    Loader {
        objectName: "gatewayStatus"
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin
        Layout.rightMargin: WizardMetrics.wideCardMargin
        visible: root.gatewayPhase !== ""
        sourceComponent: root.gatewayPhase === "starting" ? startingBlock
                         : root.gatewayPhase === "running" ? runningBlock
                         : root.gatewayPhase === "failed" ? failedBlock : null
    }
    Item { Layout.fillHeight: true }

    footer: [
        WizardButton {
            objectName: "retryStartButton"
            visible: root.viewModel.hasGatewayError
            buttonWidth: WizardMetrics.wideButtonWidth + Units.spacingL + Units.spacingXS
            leadingSymbol: "arrow.clockwise"
            text: I18n.t("install.action.retryStart")
            onClicked: root.viewModel.beginGatewayStart()
        },
        WizardButton {
            objectName: "goToManagementButton"
            prominent: true
            buttonWidth: WizardMetrics.wideButtonWidth + Units.spacingL + Units.spacingXS
            enabled: !root.viewModel.gatewayStarting
            trailingSymbol: "arrow.right"
            text: I18n.t("install.action.goToManagement")
            onClicked: root.finish()
        }
    ]

    // The blocks read this view's ids; Qt 6.4's Loader cannot load bound components.
    // qmllint disable unqualified
    Component {
        id: startingBlock
        RowLayout {
            spacing: Units.spacingM
            Item { Layout.fillWidth: true }
            BusyIndicator {
                Layout.preferredWidth: Units.iconXL
                Layout.preferredHeight: Units.iconXL
                running: true
            }
            Label {
                text: I18n.t("install.complete.gatewayStarting")
                font.pixelSize: Units.fontBody
                color: AppAppearance.secondaryLabelColor
            }
            Item { Layout.fillWidth: true }
        }
    }

    Component {
        id: runningBlock
        WizardCard {
            tint: AppAppearance.successColor
            radius: Units.radiusM
            padding: Units.spacingL
            RowLayout {
                spacing: Units.spacingM
                SymbolIcon {
                    Layout.preferredWidth: Units.iconM
                    Layout.preferredHeight: Units.iconM
                    name: "checkmark.circle.fill"
                    color: AppAppearance.successColor
                }
                Label {
                    Layout.fillWidth: true
                    text: I18n.t("install.complete.gatewayStarted")
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.secondaryLabelColor
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Component {
        id: failedBlock
        WizardCard {
            tint: AppAppearance.warningColor
            radius: Units.radiusM
            padding: Units.spacingL
            spacing: Units.spacingS
            RowLayout {
                spacing: Units.spacingM
                SymbolIcon {
                    Layout.preferredWidth: Units.iconM
                    Layout.preferredHeight: Units.iconM
                    name: "exclamationmark.triangle.fill"
                    color: AppAppearance.warningColor
                }
                Label {
                    Layout.fillWidth: true
                    text: I18n.t("install.complete.gatewayFailed")
                    font.pixelSize: Units.fontBody
                    font.weight: Font.Medium
                    color: AppAppearance.labelColor
                    wrapMode: Text.Wrap
                }
            }
            TextEdit {
                objectName: "gatewayErrorText"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: root.viewModel.gatewayError
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
                selectionColor: AppAppearance.selectionBackgroundColor
                selectedTextColor: AppAppearance.labelColor
            }
        }
    }
    // qmllint enable unqualified
}
