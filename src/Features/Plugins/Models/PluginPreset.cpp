/*
 * Holds the fixed data behind each install preset: its raw name, title, package spec and keywords.
 * In each switch the last case breaks to the return after it, so a new preset needs its own case
 * in every one or it takes that value.
 */
#include "Features/Plugins/Models/PluginPreset.h"

#include "Localization/I18n.h"

QString pluginPresetRawValue(PluginPreset preset)
{
    switch (preset) {
    case PluginPreset::Custom:
        return QStringLiteral("Custom");
    case PluginPreset::DingTalk:
        return QStringLiteral("DingTalk");
    case PluginPreset::Weixin:
        break;
    }
    return QStringLiteral("Weixin");
}

QString pluginPresetTitle(PluginPreset preset)
{
    // Only the custom title is translated; the others show their raw value in every language.
    return preset == PluginPreset::Custom ? I18n::t(QStringLiteral("plugins.install.preset.custom"))
                                          : pluginPresetRawValue(preset);
}

std::optional<QString> pluginPresetPackageSpec(PluginPreset preset)
{
    switch (preset) {
    case PluginPreset::Custom:
        // No package is tied to this preset, so callers must handle none.
        return std::nullopt;
    case PluginPreset::DingTalk:
        return QStringLiteral("@orvane-china/dingtalk");
    case PluginPreset::Weixin:
        break;
    }
    return QStringLiteral("@tencent-weixin/orvane-weixin-cli@latest");
}

QStringList pluginPresetKeywords(PluginPreset preset)
{
    switch (preset) {
    case PluginPreset::Custom:
        return {};
    case PluginPreset::DingTalk:
        return {QStringLiteral("dingtalk"), QStringLiteral("dingtalk-connector")};
    case PluginPreset::Weixin:
        break;
    }
    return {QStringLiteral("weixin"), QStringLiteral("orvane-weixin")};
}
