import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Core.Install
import Zorvath.DesignSystem
import Zorvath.Features.Installation
import Zorvath.Localization

// The environment check: the probe's findings row by row, the problems of a
// failed check and a Retry. It starts the check when shown on its step.
WizardPage {
    id: root

    required property InstallationViewModel viewModel
    required property string bundledNodeVersion

    readonly property InstallationState state: viewModel.installationState
    readonly property SystemEnvironment probe: viewModel.systemEnvironment

    revealedItem: root.state.hasError ? problemBox : null

    Component.onCompleted: {
        if (!probe.isChecking && !state.isInstalling && state.currentStep === InstallationStep.EnvironmentCheck)
            viewModel.beginEnvironmentCheck()
    }

    Item { Layout.fillHeight: true }
    WizardPageHeader {
        Layout.fillWidth: true
        title: I18n.t("installer.environment.title")
        // After a failed check the status line would still read as work under way.
        subtitle: root.state.hasError && !root.state.isInstalling ? I18n.t("installer.environment.failedSubtitle")
                  : root.state.statusMessage !== "" ? root.state.statusMessage : I18n.t("installer.environment.checking")
    }
    WizardCard {
        objectName: "resultCard"
        visible: !root.probe.isChecking
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.pageMargin
        Layout.rightMargin: WizardMetrics.pageMargin
        padding: Units.spacingL + Units.spacingXS
        spacing: Units.spacingL

        CheckResultRow {
            Layout.fillWidth: true
            title: I18n.t("installer.environment.operatingSystem")
            value: "Linux " + root.probe.osVersion
            status: CheckResultRow.Success
        }
        CheckResultRow {
            Layout.fillWidth: true
            title: I18n.t("installer.environment.architecture")
            value: root.probe.architecture
            status: CheckResultRow.Success
        }
        CheckResultRow {
            objectName: "diskSpaceRow"
            Layout.fillWidth: true
            title: I18n.t("installer.environment.diskSpace")
            value: root.probe.availableDiskSpace
            status: root.viewModel.diskSpaceRequirementFailed ? CheckResultRow.Error : CheckResultRow.Success
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }
        CheckResultRow {
            objectName: "nodeRow"
            Layout.fillWidth: true
            title: "Node.js"
            value: root.probe.hasNode
                   ? I18n.format("installer.environment.nodeWillUseBundled", undefined, [root.probe.nodeVersion, root.bundledNodeVersion])
                   : I18n.format("installer.environment.nodeWillInstallBundled", undefined, [root.bundledNodeVersion])
            status: CheckResultRow.Info
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingXXL + Units.spacingS
            text: I18n.format("installer.environment.nodeBundledNote", undefined, [root.bundledNodeVersion])
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
            wrapMode: Text.Wrap
        }
        CheckResultRow {
            objectName: "orvaneRow"
            Layout.fillWidth: true
            title: "Orvane"
            value: root.probe.hasOrvane ? root.probe.orvaneVersion : I18n.t("installer.environment.orvaneNotInstalled")
            status: root.probe.hasOrvane ? CheckResultRow.Success : CheckResultRow.Info
        }
    }
    WizardCard {
        id: problemBox
        objectName: "problemBox"
        visible: root.state.hasError
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.pageMargin
        Layout.rightMargin: WizardMetrics.pageMargin
        tint: AppAppearance.dangerColor
        radius: Units.radiusM
        padding: Units.spacingL
        spacing: Units.spacingS

        Label {
            text: I18n.t("installer.environment.issuesFound")
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.dangerColor
        }
        Label {
            Layout.fillWidth: true
            text: root.state.errorMessage
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
            wrapMode: Text.Wrap
        }
    }
    Item { Layout.fillHeight: true }

    footer: [
        WizardButton {
            objectName: "retryButton"
            visible: root.state.hasError && !root.probe.isChecking
            prominent: true
            leadingSymbol: "arrow.clockwise"
            text: I18n.t("common.action.retry")
            onClicked: root.viewModel.beginRetryCurrentStep()
        }
    ]
}
