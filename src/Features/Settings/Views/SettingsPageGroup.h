#pragma once

#include "Pages/SettingsPageSection.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One titled group of the settings sidebar.
struct SettingsPageGroup
{
    QString key;
    QList<SettingsPageSection> sections;

    bool operator==(const SettingsPageGroup &) const = default;

    // Looks a text up by key, with an optional fallback (I18n::t in the app).
    using Translate = std::function<QString(const QString &key, const std::optional<QString> &fallback)>;

    // The four groups, each with its pages, in sidebar order.
    static QList<SettingsPageGroup> all();
    // The groups and pages a search shows: a group whose header contains the
    // query keeps all its pages, otherwise only its pages whose titles contain
    // it; groups with neither are left out. A blank query keeps everything.
    static QList<SettingsPageGroup> filteredGroups(const QList<SettingsPageGroup> &groups, const QString &searchText,
                                                   const Translate &translate);
};
