import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization
import Zorvath.Features.Settings.Providers

// Adds a custom provider from a base URL and an optional key; its models are
// fetched first. The sheet closes once the provider is written.
ModalSheet {
    id: sheet

    required property ProviderSettingsForm form
    required property CustomProviderListState listState

    readonly property bool canAdd: baseUrlField.text.trim().length > 0

    objectName: "addCustomProviderSheet"
    sheetWidth: 430
    inset: Units.spacingXL
    showsDividers: false
    closesOnTapOutside: true
    title: I18n.t("settings.provider.custom.addTitle", "settings.provider.custom.addTitle")
    subtitle: I18n.t("settings.provider.custom.addSubtitle", "settings.provider.custom.addSubtitle")
    cancelText: I18n.t("Cancel", "Cancel")
    // The add button's label is the plus symbol; its name and tooltip say what it adds.
    confirmSymbol: "plus"
    confirmName: I18n.t("Add Provider", "Add Provider")
    confirmObjectName: "addProviderConfirm"
    confirmBusy: sheet.listState.isAdding || sheet.form.isFetchingProviderModels
    confirmEnabled: sheet.canAdd && !sheet.listState.isAdding && !sheet.form.isFetchingProviderModels
                    && !sheet.form.isPersistingProviderConfiguration
    onConfirmed: sheet.listState.addProvider(baseUrlField.text, keyField.typed)
    onAboutToShow: {
        baseUrlField.text = ""
        keyField.typed = ""
        keyField.showsKey = false
        baseUrlField.forceActiveFocus()
    }

    Connections {
        target: sheet.listState
        function onProviderAddSucceeded() { sheet.close() }
    }

        ColumnLayout {
            spacing: Units.spacingS
            ProviderTextField {
                id: baseUrlField
                objectName: "addProviderBaseUrl"
                Layout.fillWidth: true
                placeholderText: qsTr("http://192.168.1.10:8080/v1")
            }
            ProviderSecretField {
                id: keyField
                property string typed: ""
                Layout.fillWidth: true
                text: typed
                placeholder: I18n.t("settings.provider.custom.apiKeyOptional", "settings.provider.custom.apiKeyOptional")
                onEdited: value => typed = value
            }
        }
}
