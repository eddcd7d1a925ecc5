import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Settings.Providers

// Adds a model by hand to a custom provider's draft. A fresh form each time it opens.
ProviderSheet {
    id: sheet

    required property CustomProviderDraft draft

    readonly property bool canAdd: modelIdField.text.trim().length > 0

    signal modelAdded()

    objectName: "addProviderModelSheet"
    onAboutToShow: {
        modelIdField.text = ""
        nameField.text = ""
        contextField.text = "128000"
        maxTokensField.text = "8192"
        imageToggle.checked = false
        reasoningToggle.checked = false
        modelIdField.forceActiveFocus()
    }

    ColumnLayout {
        // The sheet's width is fixed; its texts wrap inside it.
        width: sheet.availableWidth
        spacing: Units.spacingL

        ColumnLayout {
            spacing: Units.spacingXXS
            Text {
                text: I18n.t("Add Model", "Add Model")
                color: AppAppearance.labelColor
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: I18n.t("settings.provider.custom.addModelSubtitle", "settings.provider.custom.addModelSubtitle")
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption
                wrapMode: Text.WordWrap
            }
        }
        ColumnLayout {
            spacing: Units.spacingS
            ProviderTextField {
                id: modelIdField
                objectName: "modelIdField"
                Layout.fillWidth: true
                placeholderText: qsTr("model-id")
            }
            ProviderTextField {
                id: nameField
                Layout.fillWidth: true
                placeholderText: I18n.t("Display Name", "Display Name")
            }
            RowLayout {
                spacing: Units.spacingS
                ProviderTextField {
                    id: contextField
                    Layout.fillWidth: true
                    placeholderText: I18n.t("Context Window", "Context Window")
                }
                ProviderTextField {
                    id: maxTokensField
                    Layout.fillWidth: true
                    placeholderText: I18n.t("Max Tokens", "Max Tokens")
                }
            }
            ProviderToggle {
                id: imageToggle
                text: I18n.t("settings.provider.custom.supportsImageInput", "settings.provider.custom.supportsImageInput")
            }
            ProviderToggle {
                id: reasoningToggle
                text: I18n.t("settings.provider.custom.supportsReasoning", "settings.provider.custom.supportsReasoning")
            }
        }
        RowLayout {
            Item { Layout.fillWidth: true }
            ProviderActionButton {
                text: I18n.t("Cancel", "Cancel")
                onClicked: sheet.close()
            }
            ProviderActionButton {
                objectName: "addModelConfirm"
                text: I18n.t("Add", "Add")
                prominent: true
                enabled: sheet.canAdd
                onClicked: {
                    sheet.draft.addModel(modelIdField.text, nameField.text, contextField.text, maxTokensField.text,
                                         imageToggle.checked, reasoningToggle.checked)
                    sheet.modelAdded()
                    sheet.close()
                }
            }
        }
    }

    component ProviderToggle: CheckBox {
        id: toggle
        font.pixelSize: Units.fontBody
        contentItem: Text {
            leftPadding: toggle.indicator.width + Units.spacingS
            text: toggle.text
            color: AppAppearance.labelColor
            font: toggle.font
            verticalAlignment: Text.AlignVCenter
        }
    }
}
