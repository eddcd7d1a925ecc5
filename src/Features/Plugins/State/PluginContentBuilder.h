#pragma once

#include "Features/CatalogKit/State/CatalogContentPass.h"
#include "Features/Plugins/State/PluginCatalogKind.h"
#include "Features/Plugins/State/PluginPageContent.h"

#include <QList>

// The plugins page's derived values, computed from the plugin lists, the
// search text and the mode on every pass. Only the plugins' texts are kept
// between passes, in the index the caller holds, while the lists and the
// language stay the same.
class PluginContentBuilder
{
public:
    using Input = CatalogContentInput<PluginCatalogKind>;

    // The filters and the sections of the input's mode, in the current
    // language; brings the index up to the input's lists first.
    static PluginPageContent build(const Input &input, PluginTextIndex &index);
    // The same with texts made for this pass alone.
    static PluginPageContent build(const Input &input);

    // Whether any installed plugin is global; the search does not count.
    static bool hasGlobalPlugins(const QList<PluginInfo> &plugins);
};
