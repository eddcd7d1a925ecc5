#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A plugin folder's `package.json`, as far as the catalog reads it.
struct PluginPackageManifest
{
    std::optional<QString> name;
    std::optional<QString> version;
    std::optional<QString> description;
    std::optional<QStringList> keywords;
    // The `orvane` block: present when the core can load the package as a plugin.
    bool hasOrvaneBlock = false;
    qsizetype extensionCount = 0;
    bool hasChannel = false;

    // None when the file is missing or unusable, including an `orvane` block without `extensions`.
    static std::optional<PluginPackageManifest> read(const QString &pluginFolder);
};
