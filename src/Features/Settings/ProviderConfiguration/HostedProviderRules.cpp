/*
 * Pure functions over the model and key lists they are given; nothing is stored between calls. The
 * summary builds on the label rule and the yes-or-no key test on the search for the last active
 * key.
 */
#include "Features/Settings/ProviderConfiguration/HostedProviderRules.h"

#include "Localization/I18n.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int summaryModelCount = 3;

} // namespace

QString HostedProviderRules::modelLabel(const PresetModel &model)
{
    return model.name.isEmpty() ? model.id : model.name;
}

QString HostedProviderRules::officialModelSummary(const QList<PresetModel> &permittedModels)
{
    if (permittedModels.isEmpty())
        return I18n::t(QStringLiteral("No models available"), QStringLiteral("No models available"));
    QStringList labels;
    // The bound is needed because first() must not be asked for more entries than the list holds.
    for (const PresetModel &model : permittedModels.first(std::min<qsizetype>(summaryModelCount, permittedModels.size())))
        labels.append(modelLabel(model));
    QString summary = labels.join(QStringLiteral(", "));
    if (permittedModels.size() > summaryModelCount)
        summary += QStringLiteral("...");
    return summary;
}

std::optional<QString> HostedProviderRules::lastActiveKey(const QList<ApiKeyInfo> &apiKeys)
{
    // Searching from the back finds the last match directly: statuses 1, 1, 0 give the second key.
    const auto active =
        std::find_if(apiKeys.crbegin(), apiKeys.crend(), [](const ApiKeyInfo &key) { return key.status == 1; });
    if (active == apiKeys.crend())
        return std::nullopt;
    return active->fullKey;
}

bool HostedProviderRules::hasActiveKey(const QList<ApiKeyInfo> &apiKeys)
{
    return lastActiveKey(apiKeys).has_value();
}

bool HostedProviderRules::showsImageMark(const PresetModel &model)
{
    return model.input.contains(QStringLiteral("image"));
}
