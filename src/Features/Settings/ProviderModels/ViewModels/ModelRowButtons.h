#pragma once

#include "Features/Settings/ProviderModels/Models/ModelInfo.h"

#include <QString>

#include <optional>

// The buttons of one row of the models page, left to right. A button whose
// state is already reached stays in place, disabled, titled with that state.
struct ModelRowButtons
{
    struct Button
    {
        bool present = false;
        QString titleKey;
        bool disabled = false;

        bool operator==(const Button &) const = default;
    };

    bool isImageModel = false;
    Button setImage;
    Button addImageFallback;
    Button addFallback;
    Button setDefault;

    // The image model matches by exact, case-sensitive id.
    static ModelRowButtons make(const ModelInfo &model, const std::optional<QString> &imageModel, bool isFallback,
                                bool isImageFallback, bool isPerformingAction);
};
