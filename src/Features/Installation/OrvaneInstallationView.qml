import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Install
import Zorvath.DesignSystem
import Zorvath.Features.Installation
import Zorvath.Localization

// Installs the shipped core as soon as it is shown and follows the
// installer; after success Continue leads to the gateway settings.
WizardPage {
    id: root

    required property InstallationViewModel viewModel

    readonly property InstallationState state: viewModel.installationState
    readonly property OrvaneInstaller installer: viewModel.orvaneInstaller
    readonly property SystemEnvironment probe: viewModel.systemEnvironment
    readonly property bool failed: installer.errorDescription !== ""

    revealedItem: root.failed ? failureCard : root.state.orvaneInstallationComplete ? successCard : null

    Component.onCompleted: {
        if (!installer.isInstalling && !state.orvaneInstallationComplete && state.currentStep === InstallationStep.OrvaneInstallation)
            viewModel.beginOrvaneInstallation()
    }

    Item { Layout.fillHeight: true }
    WizardPageHeader {
        Layout.fillWidth: true
        title: I18n.t("install.orvane.title")
        // The failure card below says what failed; its raw text is in the card's details.
        subtitle: root.failed ? I18n.t("install.shared.failedSubtitle")
                  : root.installer.installationStatus !== "" ? root.installer.installationStatus : I18n.t("install.orvane.installing")
    }
    InstallerLogCard {
        objectName: "logCard"
        visible: root.installer.installationLog !== ""
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.pageMargin
        Layout.rightMargin: WizardMetrics.pageMargin
        log: root.installer.installationLog
        busy: root.installer.isInstalling
    }
    InstallerProgressCard {
        objectName: "progressCard"
        visible: root.installer.isInstalling
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin - Units.spacingL
        Layout.rightMargin: WizardMetrics.wideCardMargin - Units.spacingL
        title: I18n.t("install.shared.progress")
        progress: root.installer.installationProgress
    }
    InstallerFailureCard {
        id: failureCard
        objectName: "failureCard"
        visible: root.failed
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.pageMargin
        Layout.rightMargin: WizardMetrics.pageMargin
        summary: root.installer.errorSummary
        detail: root.installer.errorDescription
        solutionKeys: ["install.orvane.solution.node", "install.orvane.solution.npm", "install.orvane.solution.network",
                       "install.orvane.solution.log", "install.shared.solution.retry"]
    }
    InstallerSuccessCard {
        id: successCard
        objectName: "successCard"
        visible: root.state.orvaneInstallationComplete
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin - Units.spacingL
        Layout.rightMargin: WizardMetrics.wideCardMargin - Units.spacingL
        title: I18n.t("install.orvane.success")
        hasDetails: root.probe.hasOrvane
        version: root.probe.orvaneVersion
        location: root.probe.orvanePath
        readyText: I18n.t("install.orvane.readyForConfig")
        note: I18n.t("install.orvane.configHelp")
    }
    Item { Layout.fillHeight: true }

    footer: [
        WizardButton {
            objectName: "retryButton"
            visible: root.failed
            prominent: true
            leadingSymbol: "arrow.clockwise"
            text: I18n.t("common.action.retry")
            onClicked: root.viewModel.retryOrvaneInstallation()
        },
        WizardButton {
            objectName: "cancelButton"
            visible: root.failed
            text: I18n.t("common.action.cancel")
            onClicked: root.viewModel.cancelInstallation()
        },
        WizardButton {
            objectName: "continueButton"
            visible: root.state.orvaneInstallationComplete && !root.installer.isInstalling
            prominent: true
            buttonWidth: WizardMetrics.wideButtonWidth
            trailingSymbol: "arrow.right"
            text: I18n.t("install.action.continue")
            onClicked: root.viewModel.continueToConfiguration()
        }
    ]
}
