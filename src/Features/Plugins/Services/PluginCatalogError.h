#pragma once

#include <QString>

// Why the catalog folder could not be read.
struct PluginCatalogError
{
    enum class Kind { MissingPluginsDirectory };
    Kind kind = Kind::MissingPluginsDirectory;

    QString localizedDescription() const;
};
