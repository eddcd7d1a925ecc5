import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization
import Zorvath.Features.Settings.Providers

// Adds a custom provider from a base URL and an optional key; its models are
// fetched first. The sheet closes once the provider is written.
ProviderSheet {
    id: sheet

    required property ProviderSettingsForm form
    required property CustomProviderListState listState

    readonly property bool canAdd: baseUrlField.text.trim().length > 0

    objectName: "addCustomProviderSheet"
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
        // The sheet's width is fixed; its texts wrap inside it.
        width: sheet.availableWidth
        spacing: Units.spacingL

        ColumnLayout {
            spacing: Units.spacingXXS
            Text {
                text: I18n.t("settings.provider.custom.addTitle", "settings.provider.custom.addTitle")
                color: AppAppearance.labelColor
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: I18n.t("settings.provider.custom.addSubtitle", "settings.provider.custom.addSubtitle")
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption
                wrapMode: Text.WordWrap
            }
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
        RowLayout {
            Item { Layout.fillWidth: true }
            ProviderActionButton {
                text: I18n.t("Cancel", "Cancel")
                onClicked: sheet.close()
            }
            ProviderActionButton {
                objectName: "addProviderConfirm"
                symbol: "plus"
                prominent: true
                tooltip: I18n.t("Add Provider", "Add Provider")
                busy: sheet.listState.isAdding || sheet.form.isFetchingProviderModels
                enabled: sheet.canAdd && !sheet.listState.isAdding && !sheet.form.isFetchingProviderModels
                         && !sheet.form.isPersistingProviderConfiguration
                onClicked: sheet.listState.addProvider(baseUrlField.text, keyField.typed)
            }
        }
    }
}
