import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Settings.Providers

// Adds a model by hand to a custom provider's draft. A fresh form each time it opens.
ModalSheet {
    id: sheet

    required property CustomProviderDraft draft

    readonly property bool canAdd: modelIdField.text.trim().length > 0

    signal modelAdded()

    objectName: "addProviderModelSheet"
    sheetWidth: 430
    inset: Units.spacingXL
    showsDividers: false
    closesOnTapOutside: true
    title: I18n.t("Add Model", "Add Model")
    subtitle: I18n.t("settings.provider.custom.addModelSubtitle", "settings.provider.custom.addModelSubtitle")
    cancelText: I18n.t("Cancel", "Cancel")
    confirmText: I18n.t("Add", "Add")
    confirmObjectName: "addModelConfirm"
    confirmEnabled: sheet.canAdd
    onConfirmed: {
        sheet.draft.addModel(modelIdField.text, nameField.text, contextField.text, maxTokensField.text,
                             imageToggle.checked, reasoningToggle.checked)
        sheet.modelAdded()
        sheet.close()
    }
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
