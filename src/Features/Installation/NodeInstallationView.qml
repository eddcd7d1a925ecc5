import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Install
import Zorvath.DesignSystem
import Zorvath.Features.Installation
import Zorvath.Localization

// Installs the app's own Node.js runtime as soon as it is shown and follows
// the installer: log, progress, then success or failure with Retry / Cancel.
WizardPage {
    id: root

    required property InstallationViewModel viewModel

    readonly property InstallationState state: viewModel.installationState
    readonly property NodeInstaller installer: viewModel.nodeInstaller
    readonly property SystemEnvironment probe: viewModel.systemEnvironment
    readonly property bool failed: installer.errorDescription !== ""

    revealedItem: root.failed ? failureCard : root.state.nodeInstallationComplete ? successCard : null

    Component.onCompleted: {
        if (!installer.isInstalling && !state.nodeInstallationComplete && state.currentStep === InstallationStep.NodeInstallation)
            viewModel.beginNodeInstallation()
    }

    Item { Layout.fillHeight: true }
    WizardPageHeader {
        Layout.fillWidth: true
        title: I18n.t("install.node.title")
        // The failure card below says what failed; its raw text is in the card's details.
        subtitle: root.failed ? I18n.t("install.shared.failedSubtitle")
                  : root.installer.installationStatus !== "" ? root.installer.installationStatus : I18n.t("install.node.installingNode")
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
        title: I18n.t("install.node.installingNode")
        progress: root.installer.downloadProgress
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
        solutionKeys: ["install.node.solution.internet", "install.node.solution.disk", "install.node.solution.vpn",
                       "install.shared.solution.retry"]
    }
    InstallerSuccessCard {
        id: successCard
        objectName: "successCard"
        visible: root.state.nodeInstallationComplete
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin - Units.spacingL
        Layout.rightMargin: WizardMetrics.wideCardMargin - Units.spacingL
        title: I18n.t("install.node.success")
        hasDetails: root.probe.hasNode
        version: root.probe.nodeVersion
        location: root.probe.nodePath
        readyText: I18n.t("install.node.ready")
    }
    Item { Layout.fillHeight: true }

    footer: [
        WizardButton {
            objectName: "retryButton"
            visible: root.failed
            prominent: true
            leadingSymbol: "arrow.clockwise"
            text: I18n.t("common.action.retry")
            onClicked: root.viewModel.retryNodeInstallation()
        },
        WizardButton {
            objectName: "cancelButton"
            visible: root.failed
            text: I18n.t("common.action.cancel")
            onClicked: root.viewModel.cancelInstallation()
        },
        WizardButton {
            objectName: "cancelDownloadButton"
            visible: root.installer.isInstalling
            text: I18n.t("common.action.cancel")
            onClicked: root.viewModel.cancelNodeDownload()
        }
    ]
}
