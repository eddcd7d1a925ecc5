#pragma once

#include "Pages/DashboardTab.h"
#include "Pages/SettingsPageSection.h"

#include <optional>

// The one table of pages, for the main window and the settings window. A
// page both windows show, with the same view, is one row; each window keeps
// the raw value, title key and icon it names the page by.
namespace PageTable {

// How the main window names a page.
struct AsTab
{
    DashboardTab tab;
    const char *rawValue;
    const char *titleKey;
    const char *icon;
};

// How the settings window names a page, the sidebar group that lists it and
// whether it sits in the settings page frame under a large title.
struct AsSection
{
    SettingsPageSection section;
    const char *rawValue;
    const char *titleKey;
    const char *icon;
    const char *groupKey;
    bool framed;
};

struct Page
{
    std::optional<AsTab> asTab;
    std::optional<AsSection> asSection;
};

const Page &page(DashboardTab tab);
const Page &page(SettingsPageSection section);

} // namespace PageTable
