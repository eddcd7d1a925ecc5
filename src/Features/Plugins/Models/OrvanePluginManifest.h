#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A plugin folder's `orvane.plugin.json`: the texts, icon, links, category
// and kind shown for the plugin. Strings are as written, untrimmed.
struct OrvanePluginManifest
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> displayName;
    std::optional<QString> description;
    std::optional<QString> longDescription;
    std::optional<QString> version;
    std::optional<QString> developerName;
    std::optional<QString> category;
    QStringList capabilities;
    QStringList keywords;
    std::optional<QString> systemIcon;
    std::optional<QString> icon;
    std::optional<QString> homepageURL;
    std::optional<QString> repositoryURL;
    std::optional<QString> kind;
    QStringList channels;

    static QString fileName() { return QStringLiteral("orvane.plugin.json"); }
    // None when the file is missing or unusable.
    static std::optional<OrvanePluginManifest> read(const QString &pluginFolder);
};
