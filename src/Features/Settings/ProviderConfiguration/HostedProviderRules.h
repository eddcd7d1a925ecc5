#pragma once

#include "Core/Auth/ApiKeyInfo.h"
#include "Shared/Models/PresetModel.h"

#include <QList>
#include <QString>

#include <optional>

// What the hosted provider card derives from the presets and the account.
namespace HostedProviderRules {

// A model's name, or its id when the name is empty.
QString modelLabel(const PresetModel &model);
// The first three labels joined by ", ", "..." after them when there are more;
// "No models available" (looked up) for none.
QString officialModelSummary(const QList<PresetModel> &permittedModels);
// The full key of the last key whose status is 1.
std::optional<QString> lastActiveKey(const QList<ApiKeyInfo> &apiKeys);
bool hasActiveKey(const QList<ApiKeyInfo> &apiKeys);
// The photo mark: the input list names exactly "image".
bool showsImageMark(const PresetModel &model);

} // namespace HostedProviderRules
