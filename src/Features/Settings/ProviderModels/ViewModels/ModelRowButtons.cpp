/*
 * Works out presence, title key and disabled state for each button of a model row from the model's
 * own flags and its place in the image and fallback settings.
 */
#include "Features/Settings/ProviderModels/ViewModels/ModelRowButtons.h"

ModelRowButtons ModelRowButtons::make(const ModelInfo &model, const std::optional<QString> &imageModel, bool isFallback,
                                      bool isImageFallback, bool isPerformingAction)
{
    ModelRowButtons buttons;
    // Without an image model this is false for each row. It is set first because two buttons below
    // depend on it.
    buttons.isImageModel = imageModel && *imageModel == model.modelId;
    buttons.setImage = {model.supportsImage,
                        buttons.isImageModel ? QStringLiteral("dashboard.models.imageModel")
                                             : QStringLiteral("dashboard.models.action.setImage"),
                        isPerformingAction || buttons.isImageModel};
    // The image model cannot be added as its own fallback, so it disables this button while the
    // title still offers the action.
    buttons.addImageFallback = {model.supportsImage,
                                isImageFallback ? QStringLiteral("dashboard.models.imageFallbacks")
                                                : QStringLiteral("dashboard.models.action.setImageFallback"),
                                isPerformingAction || isImageFallback || buttons.isImageModel};
    buttons.addFallback = {true,
                           isFallback ? QStringLiteral("dashboard.models.action.fallback")
                                      : QStringLiteral("dashboard.models.action.setFallback"),
                           isPerformingAction || isFallback || model.isDefault};
    // Unlike the others, this button vanishes once its state is reached.
    buttons.setDefault = {!model.isDefault, QStringLiteral("dashboard.models.action.setDefault"), isPerformingAction};
    return buttons;
}
