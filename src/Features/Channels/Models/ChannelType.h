#pragma once

#include "Features/Plugins/Models/PluginInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A kind of channel the add-channel sheet offers: what it asks for and the
// core plugin that serves it.
struct ChannelType
{
    QString id;
    // DingTalk and Feishu sign in with an app key and secret, Weixin with a
    // QR code, every other type with a token.
    bool usesAppKeyAuth = false;
    // The package the sheet installs when the plugin is missing.
    std::optional<QString> installSpec;
    // Names an installed plugin may serve the type under.
    QStringList pluginAliases;

    // The 21 types in the order the picker lists them.
    static const QList<ChannelType> &all();
    // The type with this id; the first type for an unknown id.
    static const ChannelType &withId(const QString &id);
    // Each word (split at blanks and hyphens) with an upper-case first letter, the rest lower case.
    static QString capitalised(const QString &id);
    // Whether the plugin's id, label or one of its channel ids (trimmed,
    // lower-cased) equals or contains one of the aliases.
    static bool pluginMatchesChannel(const PluginInfo &plugin, const QStringList &aliases);
};
