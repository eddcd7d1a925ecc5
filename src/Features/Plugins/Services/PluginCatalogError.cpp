/*
 * Gives the one error kind its fixed, untranslated English text.
 */
#include "Features/Plugins/Services/PluginCatalogError.h"

QString PluginCatalogError::localizedDescription() const
{
    return QStringLiteral("Plugin catalog is missing the plugins directory.");
}
