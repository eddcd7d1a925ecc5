#pragma once

#include "Features/Plugins/Models/PluginCatalogSource.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One plugin of the catalog folder, as the pages show it.
struct PluginCatalogItem
{
    QString id;
    // Same as id; the catalog holds at most one item per name.
    QString name;
    QString displayName;
    QString description;
    // Markdown for the detail sheet.
    QString longDescription;
    QString version;
    QString developerName;
    QString category;
    QStringList capabilities;
    QStringList keywords;
    // The plugin folder below the catalog root, "/"-separated.
    QString relativePath;
    PluginCatalogSource source = PluginCatalogSource::All;
    std::optional<QString> systemIconName;
    // An existing image file inside the plugin folder.
    std::optional<QUrl> iconURL;
    std::optional<QString> repositoryURL;
    std::optional<QString> homepageURL;
    // The id the core knows the plugin by; same as id.
    QString orvanePluginID;
    bool isOrvaneInstallable = false;

    bool operator==(const PluginCatalogItem &) const = default;
};

size_t qHash(const PluginCatalogItem &item, size_t seed = 0);
