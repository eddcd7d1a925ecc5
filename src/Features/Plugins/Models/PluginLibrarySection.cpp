/*
 * Sorts an installed plugin into a section by its catalog item and turns the section into a
 * translated title by way of its key.
 */
#include "Features/Plugins/Models/PluginLibrarySection.h"

#include "Localization/I18n.h"

PluginLibrarySection pluginLibrarySection(const PluginInfo &, const std::optional<PluginCatalogItem> &catalogItem)
{
    // This test must come first, since the source below is read from the item.
    if (!catalogItem)
        return PluginLibrarySection::Custom;
    return catalogItem->source == PluginCatalogSource::Recommend ? PluginLibrarySection::Recommend
                                                                 : PluginLibrarySection::BuiltIn;
}

QString pluginLibrarySectionTitleKey(PluginLibrarySection section)
{
    switch (section) {
    case PluginLibrarySection::Recommend:
        return QStringLiteral("catalog.section.recommend");
    case PluginLibrarySection::BuiltIn:
        return QStringLiteral("catalog.section.builtIn");
    case PluginLibrarySection::Custom:
        break;
    }
    // Custom leaves the switch and ends here, so every path returns a key.
    return QStringLiteral("catalog.section.custom");
}

QString pluginLibrarySectionTitle(PluginLibrarySection section)
{
    return I18n::t(pluginLibrarySectionTitleKey(section));
}
