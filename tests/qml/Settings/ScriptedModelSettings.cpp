/*
 * Turns plain QML objects into model entries and hands them to the inherited setters, so a view
 * can be shown in a chosen state.
 */
#include "ScriptedModelSettings.h"

void ScriptedModelSettings::script(const QVariantList &rows, const QStringList &fallbacks,
                                   const QStringList &imageFallbacks, const QString &imageModel, bool loading)
{
    QList<ModelInfo> models;
    for (const QVariant &row : rows) {
        const QVariantMap fields = row.toMap();
        ModelInfo model;
        model.modelId = fields.value(QStringLiteral("modelId")).toString();
        // The fallback text applies only when the key is absent: a row without "input" gets
        // "text", while one with an empty string keeps it empty. Missing flags read as false.
        model.input = fields.value(QStringLiteral("input"), QStringLiteral("text")).toString();
        model.contextLength = fields.value(QStringLiteral("contextLength"), QStringLiteral("128k")).toString();
        model.local = fields.value(QStringLiteral("local")).toBool();
        model.authenticated = fields.value(QStringLiteral("authenticated")).toBool();
        model.isDefault = fields.value(QStringLiteral("isDefault")).toBool();
        model.supportsImage = fields.value(QStringLiteral("supportsImage")).toBool();
        models.append(model);
    }
    ModelOverview overview;
    // An empty name leaves the field at its default instead of storing an empty string.
    if (!imageModel.isEmpty())
        overview.imageModel = imageModel;
    setModelOverview(overview);
    setFallbackModels(fallbacks);
    setImageFallbackModels(imageFallbacks);
    setIsLoadingModels(loading);
    setModels(models);
}
