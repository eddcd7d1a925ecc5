#pragma once

#include "Features/Plugins/Models/PluginInfo.h"
#include "Features/Plugins/Models/PluginLibrarySection.h"

#include <QList>
#include <QString>

// One non-empty group of the installed list.
struct InstalledSection
{
    PluginLibrarySection id = PluginLibrarySection::Custom;
    QString title;
    QList<PluginInfo> items;
};
