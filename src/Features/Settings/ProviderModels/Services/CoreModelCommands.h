#pragma once

#include "Features/Settings/ProviderModels/Models/ModelInfo.h"
#include "Features/Settings/ProviderModels/Models/ModelOverview.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The core's model commands: the four read lines and their parsers, the
// order of the model table, and the six changing lines with their notices.
class CoreModelCommands
{
public:
    static constexpr double timeoutSeconds = 30;

    static const QString statusCommand;
    static const QString listCommand;
    static const QString fallbacksCommand;
    static const QString imageFallbacksCommand;

    enum class Change { setDefault, setImage, addFallback, removeFallback, addImageFallback, removeImageFallback };

    // The changing line with the id as one shell word, standard error merged.
    static QString commandLine(Change change, const QString &modelId);
    static QString failureNoticeKey(Change change);
    static QString successNoticeKey(Change change);
    // A changing command failed when it did not run to a zero exit or said "error".
    static bool changeFailed(const std::optional<QString> &output, bool ranToZeroExit);

    static ModelOverview parseModelStatus(const std::optional<QString> &output);
    // The rows in output order; columns are cut by user-perceived characters.
    static QList<ModelInfo> parseModelList(const std::optional<QString> &output);
    // "128k", "1m" or digits; anything else, or a value beyond 64 bits, is 0.
    static qint64 parseContextLength(const QString &text);
    static QStringList parseFallbackList(const std::optional<QString> &output);

    // Image models first, then larger contexts, then ids; equal rows keep their order.
    static bool isOrderedBefore(const ModelInfo &a, const ModelInfo &b);
    static QList<ModelInfo> sortedModels(QList<ModelInfo> models);
};
