import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Features.Settings
import Zorvath.Localization

// Reset, Save and Save & Restart for the whole settings form. Saving waits
// while an action runs and while the chosen model source lacks what it needs.
RowLayout {
    id: root

    required property DashboardViewModel viewModel

    readonly property bool canSave: !root.viewModel.isPerformingAction && !gate.isApiKeyMissing

    objectName: "saveButtonsSection"
    spacing: Units.spacingM

    SaveButtonsSectionModel {
        id: gate
        membershipManager: root.viewModel.membershipManager
        activeServiceSource: root.viewModel.editedActiveServiceSource
        quorvexApiKey: root.viewModel.editedQuorvexApiKey
        modelBaseUrl: root.viewModel.editedModelBaseUrl
    }

    SettingsButton {
        objectName: "resetButton"
        minimumContentWidth: 100 - 2 * Units.spacingM
        text: I18n.t("Reset", "Reset")
        onClicked: {
            root.viewModel.settings.loadFromFile()
            root.viewModel.syncEditedFieldsFromSettings()
        }
    }
    Item { Layout.fillWidth: true }
    SettingsButton {
        objectName: "saveButton"
        prominent: true
        minimumContentWidth: 120 - 2 * Units.spacingM
        iconName: "checkmark"
        text: I18n.t("Save", "Save")
        enabled: root.canSave
        onClicked: root.viewModel.startSaveConfiguration()
    }
    SettingsButton {
        objectName: "saveAndRestartButton"
        prominent: true
        minimumContentWidth: 160 - 2 * Units.spacingM
        iconName: "arrow.clockwise"
        text: I18n.t("Save & Restart", "Save & Restart")
        enabled: root.canSave
        onClicked: root.viewModel.startSaveAndRestartService()
    }
}
