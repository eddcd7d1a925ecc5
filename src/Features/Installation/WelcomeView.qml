import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Installation
import Zorvath.Localization

// The wizard's first page: what the installer does, Quit or Get Started.
WizardPage {
    id: root

    required property InstallationViewModel viewModel

    Item { Layout.fillHeight: true }
    WizardPageHeader {
        Layout.fillWidth: true
        spacing: Units.spacingL
        compact: false
        title: I18n.t("install.welcome.title")
        subtitle: I18n.t("install.welcome.subtitle")
    }
    ColumnLayout {
        objectName: "featureList"
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.wideCardMargin
        Layout.rightMargin: WizardMetrics.wideCardMargin
        spacing: Units.spacingL

        Repeater {
            model: [
                { icon: "checkmark.circle.fill", key: "automated" },
                { icon: "gear.circle.fill", key: "configuration" },
                { icon: "shield.checkered", key: "secure" },
                { icon: "clock.fill", key: "quick" }
            ]
            FeatureRow {
                required property var modelData
                Layout.fillWidth: true
                icon: modelData.icon
                title: I18n.t("install.welcome.feature." + modelData.key + ".title")
                description: I18n.t("install.welcome.feature." + modelData.key + ".description")
            }
        }
    }
    Item { Layout.fillHeight: true }

    footer: [
        WizardButton {
            objectName: "quitButton"
            buttonWidth: WizardMetrics.buttonWidth - Units.spacingL - Units.spacingXS
            text: I18n.t("install.action.quit")
            onClicked: Qt.quit()
        },
        WizardButton {
            objectName: "getStartedButton"
            prominent: true
            buttonWidth: WizardMetrics.wideButtonWidth
            text: I18n.t("install.action.getStarted")
            trailingSymbol: "arrow.right"
            onClicked: root.viewModel.startEnvironmentCheckFromWelcome()
        }
    ]
}
