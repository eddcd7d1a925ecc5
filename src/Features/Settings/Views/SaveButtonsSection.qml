import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization

// Reset, Save and Save & Restart for the whole settings form. Saving waits
// while an action runs and while the chosen model source lacks what it needs;
// a line under the buttons says what it lacks.
ColumnLayout {
    id: root

    required property ProviderSettingsForm form

    readonly property bool canSave: !root.form.isPerformingAction && !gate.isApiKeyMissing

    objectName: "saveButtonsSection"
    spacing: Units.spacingS

    // The hosted key is the account's, whichever settings page was shown first.
    Component.onCompleted: root.form.fillBlankHostedKeyFromAccount()
    Connections {
        target: root.form.membershipManager
        function onApiKeysChanged() { root.form.fillBlankHostedKeyFromAccount() }
    }

    SaveButtonsSectionModel {
        id: gate
        membershipManager: root.form.membershipManager
        activeServiceSource: root.form.editedActiveServiceSource
        quorvexApiKey: root.form.editedQuorvexApiKey
        modelBaseUrl: root.form.editedModelBaseUrl
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Units.spacingM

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
    Text {
        objectName: "saveBlockedReason"
        Layout.fillWidth: true
        visible: !root.form.isPerformingAction && gate.isApiKeyMissing
        horizontalAlignment: Text.AlignRight
        text: gate.isHostedSource
              ? I18n.t("dashboard.config.saveNeedsHostedKey")
              : I18n.t("dashboard.config.saveNeedsBaseUrl")
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
        wrapMode: Text.Wrap
    }
}
