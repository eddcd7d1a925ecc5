import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Installation

// The first-run wizard: the step indicator, a divider and the current
// step's page, which fades in whenever the step changes. The pages carry
// their own actions; the completion page's finish is passed on.
Rectangle {
    id: root

    required property InstallationViewModel viewModel
    readonly property InstallationState state: viewModel.installationState
    readonly property var allSteps: [InstallationStep.Welcome, InstallationStep.EnvironmentCheck, InstallationStep.NodeInstallation,
                                     InstallationStep.OrvaneInstallation, InstallationStep.Configuration, InstallationStep.Complete]

    signal finish()

    color: AppAppearance.windowBackgroundColor

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProgressIndicatorView {
            id: indicator
            objectName: "stepIndicator"
            Layout.fillWidth: true
            Layout.topMargin: Units.spacingL + Units.spacingXS
            Layout.leftMargin: Units.spacingXXL * 2 - Units.spacingS
            Layout.rightMargin: Units.spacingXXL * 2 - Units.spacingS
            Layout.bottomMargin: indicator.nameHeight
            currentStep: root.state.currentStep
            steps: root.allSteps
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: Units.spacingL
            Layout.bottomMargin: Units.spacingL
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }
        Loader {
            id: page
            objectName: "stepPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (root.state.currentStep) {
                case InstallationStep.EnvironmentCheck: return environmentCheckPage
                case InstallationStep.NodeInstallation: return nodePage
                case InstallationStep.OrvaneInstallation: return orvanePage
                case InstallationStep.Configuration: return configurationPage
                case InstallationStep.Complete: return completionPage
                default: return welcomePage
                }
            }
            onLoaded: fadeIn.restart()

            NumberAnimation {
                id: fadeIn
                target: page.item
                property: "opacity"
                from: 0
                to: 1
                duration: Units.durationNormal
                easing.type: Easing.InOutQuad
            }
        }
    }

    // The pages read this view's ids; Qt 6.4's Loader cannot load bound components.
    // qmllint disable unqualified
    Component { id: welcomePage; WelcomeView { viewModel: root.viewModel } }
    Component {
        id: environmentCheckPage
        EnvironmentCheckView { viewModel: root.viewModel; bundledNodeVersion: root.viewModel.bundledNodeVersion }
    }
    Component { id: nodePage; NodeInstallationView { viewModel: root.viewModel } }
    Component { id: orvanePage; OrvaneInstallationView { viewModel: root.viewModel } }
    Component { id: configurationPage; ConfigurationView { viewModel: root.viewModel } }
    Component { id: completionPage; CompletionView { viewModel: root.viewModel; onFinish: root.finish() } }
    // qmllint enable unqualified
}
