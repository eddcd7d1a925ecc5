import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization

// Reset, Save and Save & Restart for the whole settings form. Saving waits
// while an action runs and while the chosen model source lacks what it needs.
RowLayout {
    id: root

    required property ProviderSettingsForm form

    readonly property bool canSave: !root.form.isPerformingAction && !gate.isApiKeyMissing

    objectName: "saveButtonsSection"
    spacing: Units.spacingM

    SaveButtonsSectionModel {
        id: gate
        membershipManager: root.form.membershipManager
        activeServiceSource: root.form.editedActiveServiceSource
        quorvexApiKey: root.form.editedQuorvexApiKey
        modelBaseUrl: root.form.editedModelBaseUrl
    }

    SettingsButton {
        objectName: "resetButton"
        minimumContentWidth: 100 - 2 * Units.spacingM
        text: I18n.t("Reset", "Reset")
        onClicked: root.form.reloadFromSettings()
    }
    Item { Layout.fillWidth: true }
    SettingsButton {
        objectName: "saveButton"
        prominent: true
        minimumContentWidth: 120 - 2 * Units.spacingM
        iconName: "checkmark"
        text: I18n.t("Save", "Save")
        enabled: root.canSave
        onClicked: root.form.startSaveConfiguration()
    }
    SettingsButton {
        objectName: "saveAndRestartButton"
        prominent: true
        minimumContentWidth: 160 - 2 * Units.spacingM
        iconName: "arrow.clockwise"
        text: I18n.t("Save & Restart", "Save & Restart")
        enabled: root.canSave
        onClicked: root.form.startSaveAndRestartService()
    }
}
