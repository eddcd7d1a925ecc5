import QtQuick
import Zorvath.Features.Dashboard
import Zorvath.Features.Settings

// The models page over the dashboard: each appearance reloads the core's
// models, and every button starts the matching core model command.
ModelsPageContent {
    id: root

    required property DashboardViewModel viewModel

    objectName: "modelsTabView"
    modelSettings: root.viewModel.modelSettingsViewModel
    isPerformingAction: root.viewModel.isPerformingAction

    Component.onCompleted: root.viewModel.startLoadModels()

    onRefreshRequested: root.viewModel.startLoadModels()
    onSetDefaultRequested: model => root.viewModel.startSetDefaultModel(model)
    onSetImageRequested: model => root.viewModel.startSetImageModel(model)
    onAddFallbackRequested: model => root.viewModel.startAddFallback(model)
    onAddImageFallbackRequested: model => root.viewModel.startAddImageFallback(model)
    onRemoveFallbackRequested: modelId => root.viewModel.startRemoveFallback(modelId)
    onRemoveImageFallbackRequested: modelId => root.viewModel.startRemoveImageFallback(modelId)
}
