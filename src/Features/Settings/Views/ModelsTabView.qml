import QtQuick
import Zorvath.Features.Settings

// The models page over its page model: each appearance reloads the core's
// models, and every button starts the matching core model command.
ModelsPageContent {
    id: root

    required property ModelsPageViewModel page

    objectName: "modelsTabView"
    modelSettings: root.page.modelSettings
    isPerformingAction: root.page.isPerformingAction

    Component.onCompleted: root.page.startLoadModels()

    onRefreshRequested: root.page.startLoadModels()
    onSetDefaultRequested: model => root.page.startSetDefaultModel(model)
    onSetImageRequested: model => root.page.startSetImageModel(model)
    onAddFallbackRequested: model => root.page.startAddFallback(model)
    onAddImageFallbackRequested: model => root.page.startAddImageFallback(model)
    onRemoveFallbackRequested: modelId => root.page.startRemoveFallback(modelId)
    onRemoveImageFallbackRequested: modelId => root.page.startRemoveImageFallback(modelId)
}
