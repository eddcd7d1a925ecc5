#pragma once

#include <QString>
#include <QStringList>

// A plugin's texts in the current language.
struct I18nPluginDisplay
{
    QString displayName;
    QString description;
    QString longDescription;
    QString category;
    QStringList capabilities;

    bool operator==(const I18nPluginDisplay &) const = default;
};
