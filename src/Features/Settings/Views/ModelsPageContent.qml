pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Features.Settings.ProviderModels
import Zorvath.Localization

// What the core reports about its models: the overview, the fallback chains
// as removable tags, and every model as a row with its actions. A reload keeps
// rows already shown; only an empty list shows the loading or empty state.
SmoothScrollView {
    id: root

    required property ModelSettingsViewModel modelSettings
    required property bool isPerformingAction

    signal refreshRequested()
    signal setDefaultRequested(modelInfo model)
    signal setImageRequested(modelInfo model)
    signal addFallbackRequested(modelInfo model)
    signal addImageFallbackRequested(modelInfo model)
    signal removeFallbackRequested(string modelId)
    signal removeImageFallbackRequested(string modelId)

    readonly property bool isLoading: root.modelSettings.isLoadingModels
    readonly property int pageState: rows.count > 0 ? ModelsPageContent.Loaded
                                                : root.isLoading ? ModelsPageContent.Loading : ModelsPageContent.Empty

    enum PageState { Loaded, Loading, Empty }

    ModelRowListModel {
        id: rows
        modelSettings: root.modelSettings
        isPerformingAction: root.isPerformingAction
    }

    ColumnLayout {
        x: Units.spacingXL
        y: Units.spacingXL
        width: root.width - 2 * Units.spacingXL
        spacing: Units.spacingL

        PageHeader {
            Layout.fillWidth: true
            title: I18n.t("dashboard.models.title")
            detailObjectName: "modelCount"
            detail: rows.count > 0 ? I18n.format("dashboard.count.configured", undefined, [rows.count]) : ""
            SettingsButton {
                objectName: "refreshModelsButton"
                iconName: "arrow.clockwise"
                text: I18n.t("catalog.action.refresh")
                enabled: !root.isLoading && !root.isPerformingAction
                onClicked: root.refreshRequested()
            }
            SettingsInlineRefreshStatus {
                objectName: "modelsRefreshStatus"
                isRefreshing: root.isLoading
            }
        }

        ModelOverviewCard {
            Layout.fillWidth: true
            overview: root.modelSettings.modelOverview
        }

        FallbacksCard {
            objectName: "fallbacksCard"
            Layout.fillWidth: true
            visible: root.modelSettings.fallbackModels.length > 0 || root.modelSettings.imageFallbackModels.length > 0
            fallbacks: root.modelSettings.fallbackModels
            imageFallbacks: root.modelSettings.imageFallbackModels
            isPerformingAction: root.isPerformingAction
            onRemoveFallback: modelId => root.removeFallbackRequested(modelId)
            onRemoveImageFallback: modelId => root.removeImageFallbackRequested(modelId)
        }

        Rectangle {
            objectName: "modelList"
            Layout.fillWidth: true
            visible: root.pageState === ModelsPageContent.Loaded
            implicitHeight: modelColumn.implicitHeight
            radius: Units.radiusL
            color: AppAppearance.controlBackgroundColor
            clip: true

            Column {
                id: modelColumn
                width: parent.width
                Repeater {
                    model: rows
                    delegate: Column {
                        id: entry
                        required property int index
                        required property modelInfo info
                        required property string modelId
                        required property string input
                        required property string contextLength
                        required property bool isLocal
                        required property bool isAuthenticated
                        required property bool isDefault
                        required property bool supportsImage
                        required property bool isImageModel
                        required property bool isFallback
                        required property bool isImageFallback
                        required property string setImageTitleKey
                        required property bool setImageDisabled
                        required property string imageFallbackTitleKey
                        required property bool imageFallbackDisabled
                        required property string fallbackTitleKey
                        required property bool fallbackDisabled
                        required property bool showsSetDefault
                        required property bool setDefaultDisabled
                        width: modelColumn.width

                        ModelRow {
                            width: parent.width
                            modelId: entry.modelId
                            input: entry.input
                            contextLength: entry.contextLength
                            isLocal: entry.isLocal
                            isAuthenticated: entry.isAuthenticated
                            isDefault: entry.isDefault
                            supportsImage: entry.supportsImage
                            isImageModel: entry.isImageModel
                            isFallback: entry.isFallback
                            isImageFallback: entry.isImageFallback
                            setImageTitleKey: entry.setImageTitleKey
                            setImageDisabled: entry.setImageDisabled
                            imageFallbackTitleKey: entry.imageFallbackTitleKey
                            imageFallbackDisabled: entry.imageFallbackDisabled
                            fallbackTitleKey: entry.fallbackTitleKey
                            fallbackDisabled: entry.fallbackDisabled
                            showsSetDefault: entry.showsSetDefault
                            setDefaultDisabled: entry.setDefaultDisabled
                            onSetDefault: root.setDefaultRequested(entry.info)
                            onSetImage: root.setImageRequested(entry.info)
                            onAddFallback: root.addFallbackRequested(entry.info)
                            onAddImageFallback: root.addImageFallbackRequested(entry.info)
                        }
                        Rectangle {
                            objectName: "modelDivider"
                            visible: entry.index < rows.count - 1
                            width: parent.width
                            height: 1
                            color: AppAppearance.separatorColor
                        }
                    }
                }
            }
        }

        RowLayout {
            objectName: "cliHint"
            Layout.alignment: Qt.AlignHCenter
            visible: root.pageState === ModelsPageContent.Loaded
            spacing: Units.spacingS
            SymbolIcon {
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
                name: "terminal"
                color: AppAppearance.secondaryLabelColor
            }
            Text {
                text: I18n.t("dashboard.models.cliHint")
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
            TextEdit {
                text: qsTr("orvane models --help")
                readOnly: true
                selectByMouse: true
                font.family: "monospace"
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }

        SettingsStaticLoadingPlaceholder {
            objectName: "modelsLoading"
            Layout.fillWidth: true
            visible: root.pageState === ModelsPageContent.Loading
            title: I18n.t("dashboard.models.loading")
            systemImage: "cpu"
        }

        ColumnLayout {
            objectName: "modelsEmpty"
            Layout.fillWidth: true
            Layout.margins: 40
            visible: root.pageState === ModelsPageContent.Empty
            spacing: Units.spacingM
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                name: "cpu"
                color: AppAppearance.secondaryLabelColor
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("dashboard.models.empty")
                font.pixelSize: Units.fontBody
                color: AppAppearance.secondaryLabelColor
            }
        }

        Item { Layout.preferredHeight: Units.spacingXL - Units.spacingL }
    }
}
