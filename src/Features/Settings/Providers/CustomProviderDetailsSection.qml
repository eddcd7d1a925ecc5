import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization
import Zorvath.Features.Settings.Providers

// The editor inside an expanded custom provider card: a draft of the base
// URL, key and models with Fetch Models, Add Model, remove, Reset and Save.
Rectangle {
    id: root

    required property ProviderSettingsForm form
    required property string providerKey

    property bool showApiKey: false
    property bool areModelsExpanded: false
    readonly property int labelColumnWidth: 120
    readonly property CustomProviderDraft draft: providerDraft

    function t(text: string): string {
        return I18n.t(text, text)
    }

    objectName: "customProviderDetails_" + providerKey
    implicitHeight: column.implicitHeight + 2 * Units.spacingL
    radius: Units.radiusL
    color: Qt.alpha(AppAppearance.primaryColor, 0.035)
    border.width: 1
    border.color: Qt.alpha(AppAppearance.infoColor, 0.12)

    CustomProviderDraft {
        id: providerDraft
        form: root.form
        providerKey: root.providerKey
    }

    AddProviderModelSheet {
        id: addModelSheet
        draft: providerDraft
        onModelAdded: root.areModelsExpanded = true
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingL
        spacing: Units.spacingM

        RowLayout {
            spacing: Units.spacingS
            Text {
                text: providerDraft.title
                color: AppAppearance.labelColor
                font.pixelSize: Units.fontBody
                font.weight: Font.DemiBold
            }
            Text {
                text: root.t("Provider details")
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption
            }
            Item { Layout.fillWidth: true }
        }

        RowLayout {
            spacing: Units.spacingS
            RowLabel { text: root.t("API Base URL") }
            ProviderTextField {
                objectName: "draftBaseUrl"
                Layout.fillWidth: true
                text: providerDraft.draftBaseUrl
                placeholderText: qsTr("https://api.example.com/v1")
                Accessible.name: root.t("API Base URL")
                onTextEdited: providerDraft.draftBaseUrl = text
            }
        }

        RowLayout {
            spacing: Units.spacingS
            RowLabel { text: root.t("API Key") }
            ProviderSecretField {
                Layout.fillWidth: true
                text: providerDraft.draftApiKey
                placeholder: root.t("Enter API key")
                showsKey: root.showApiKey
                onShowsKeyChanged: root.showApiKey = showsKey
                onEdited: value => providerDraft.draftApiKey = value
            }
        }

        RowLayout {
            spacing: Units.spacingS
            RowLabel {
                Layout.alignment: Qt.AlignTop
                text: root.t("Models")
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingS

                RowLayout {
                    spacing: Units.spacingS
                    Text {
                        Layout.fillWidth: true
                        text: I18n.formatCount("%lld models configured", "%lld models configured", providerDraft.modelCount)
                        color: AppAppearance.labelColor
                        font.pixelSize: Units.fontSmall
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    ProviderActionButton {
                        objectName: "addModelButton"
                        symbol: "plus"
                        text: root.t("Add Model")
                        enabled: !root.form.isPersistingProviderConfiguration
                        onClicked: addModelSheet.open()
                    }
                    ProviderActionButton {
                        objectName: "fetchModelsButton"
                        symbol: "arrow.triangle.2.circlepath"
                        text: root.t("Fetch Models")
                        busy: providerDraft.isFetchingModels
                        enabled: !providerDraft.isFetchingModels && !root.form.isPersistingProviderConfiguration
                                 && providerDraft.canSaveProviderDetails
                        onClicked: providerDraft.startFetch()
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: providerDraft.modelCount > 0 ? providerDraft.modelPreview
                                                       : root.t("Fetch models from this provider or add them before saving.")
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                    elide: providerDraft.modelCount > 0 ? Text.ElideMiddle : Text.ElideNone
                    wrapMode: providerDraft.modelCount > 0 ? Text.NoWrap : Text.WordWrap
                }
                AbstractButton {
                    objectName: "modelListToggle"
                    visible: providerDraft.modelCount > 0
                    implicitWidth: implicitContentWidth
                    implicitHeight: implicitContentHeight
                    onClicked: root.areModelsExpanded = !root.areModelsExpanded
                    Accessible.name: root.areModelsExpanded
                                     ? I18n.t("settings.provider.custom.hideModelList", "settings.provider.custom.hideModelList")
                                     : I18n.t("settings.provider.custom.showModelList", "settings.provider.custom.showModelList")
                    Accessible.onPressAction: root.areModelsExpanded = !root.areModelsExpanded
                    contentItem: RowLayout {
                        spacing: Units.spacingS
                        Text {
                            text: root.areModelsExpanded
                                  ? I18n.t("settings.provider.custom.hideModelList", "settings.provider.custom.hideModelList")
                                  : I18n.t("settings.provider.custom.showModelList", "settings.provider.custom.showModelList")
                            color: AppAppearance.accentColor
                            font.pixelSize: Units.fontCaption
                        }
                        SymbolIcon {
                            Layout.preferredWidth: Units.iconXS
                            Layout.preferredHeight: Units.iconXS
                            name: root.areModelsExpanded ? "chevron.up" : "chevron.down"
                            color: AppAppearance.accentColor
                        }
                    }
                }
                SettingsCollapsibleContent {
                    Layout.fillWidth: true
                    isExpanded: root.areModelsExpanded && providerDraft.modelCount > 0
                    spacing: 0
                    ListView {
                        id: modelList
                        objectName: "draftModelList"
                        width: parent.width
                        height: Math.min(210, contentHeight)
                        clip: true
                        spacing: Units.spacingXS
                        model: providerDraft.models
                        delegate: CustomModelRow {}
                        ScrollBar.vertical: ScrollBar {}
                    }
                }
                Text {
                    objectName: "fetchMessage"
                    visible: providerDraft.fetchMessage.length > 0
                    Layout.fillWidth: true
                    text: providerDraft.fetchMessage
                    color: providerDraft.fetchSucceeded ? AppAppearance.secondaryLabelColor : AppAppearance.dangerColor
                    font.pixelSize: Units.fontCaption
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        RowLayout {
            spacing: Units.spacingS
            Item { Layout.fillWidth: true }
            ProviderActionButton {
                objectName: "resetDraftButton"
                text: root.t("Reset")
                enabled: !root.form.isPersistingProviderConfiguration
                onClicked: providerDraft.resetDraft()
            }
            ProviderActionButton {
                objectName: "saveDraftButton"
                text: root.t("Save")
                symbol: "checkmark"
                prominent: true
                busy: root.form.isPersistingProviderConfiguration
                enabled: providerDraft.canSaveProviderDetails && !root.form.isPersistingProviderConfiguration
                onClicked: providerDraft.startSave()
            }
        }
    }

    // qmllint disable unqualified
    // The row components read the editor's state through ids (see docs/ui-patterns.md).
    component RowLabel: Text {
        Layout.preferredWidth: root.labelColumnWidth
        color: AppAppearance.labelColor
        font.pixelSize: Units.fontBody
        elide: Text.ElideRight
    }

    component CustomModelRow: Rectangle {
        id: modelRow
        required property int index
        required property string modelId
        required property string label
        required property string contextWindowText
        width: modelList.width
        implicitHeight: rowContent.implicitHeight + 2 * Units.spacingXS
        radius: Units.radiusM
        color: Qt.alpha(AppAppearance.primaryColor, 0.045)

        RowLayout {
            id: rowContent
            anchors.fill: parent
            anchors.leftMargin: Units.spacingS
            anchors.rightMargin: Units.spacingS
            spacing: Units.spacingS
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: modelRow.label
                    color: AppAppearance.labelColor
                    font.pixelSize: Units.fontSmall
                    font.weight: Font.DemiBold
                    elide: Text.ElideMiddle
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("%1 · %2 ctx").arg(modelRow.modelId).arg(modelRow.contextWindowText)
                    color: AppAppearance.secondaryLabelColor
                    font.pixelSize: Units.fontCaption
                    elide: Text.ElideMiddle
                }
            }
            ProviderIconButton {
                symbol: "trash"
                symbolColor: AppAppearance.dangerColor
                tooltip: I18n.t("settings.provider.custom.removeModel", "settings.provider.custom.removeModel")
                enabled: !root.form.isPersistingProviderConfiguration
                onClicked: providerDraft.removeModel(modelRow.index)
            }
        }
    }
    // qmllint enable unqualified
}
