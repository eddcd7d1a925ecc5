/*
 * Answers a view's questions about one page, remembered as a pointer into the page table plus a
 * flag for the window that named it. Both setters go through show, which signals once for all
 * properties. Title, icon and raw value follow the flag, while view file, framing and the two
 * numbers depend on the page alone.
 */
#include "Features/Dashboard/DashboardPageFacts.h"

#include <algorithm>

DashboardPageFacts::DashboardPageFacts(QObject *parent) : QObject(parent) {}

int DashboardPageFacts::tab() const
{
    return m_page->asTab ? int(m_page->asTab->tab) : -1;
}

void DashboardPageFacts::setTab(int tab)
{
    // Clamping makes -1 the first tab and a number past the end Logs, so a page is shown for every
    // input.
    show(PageTable::page(DashboardTab(std::clamp(tab, 0, int(DashboardTab::Logs)))), false);
}

int DashboardPageFacts::section() const
{
    return m_page->asSection ? int(m_page->asSection->section) : -1;
}

void DashboardPageFacts::setSection(int section)
{
    show(PageTable::page(SettingsPageSection(std::clamp(section, 0, int(SettingsPageSection::Logs)))), true);
}

void DashboardPageFacts::show(const PageTable::Page &page, bool inSettings)
{
    // The same page named by the other window still counts as a change, since its title and icon
    // may differ.
    if (m_page == &page && m_inSettings == inSettings)
        return;
    m_page = &page;
    m_inSettings = inSettings;
    Q_EMIT pageChanged();
}

QString DashboardPageFacts::rawValue() const
{
    // The optional is read unchecked: the flag may only be true for a page that has a settings
    // side, and false for one that has a tab.
    return m_inSettings ? SettingsPageSections::rawValue(m_page->asSection->section)
                        : DashboardTabs::rawValue(m_page->asTab->tab);
}

QString DashboardPageFacts::title() const
{
    return m_inSettings ? SettingsPageSections::displayedTitle(m_page->asSection->section)
                        : DashboardTabs::displayedTitle(m_page->asTab->tab);
}

QString DashboardPageFacts::icon() const
{
    return m_inSettings ? SettingsPageSections::systemImage(m_page->asSection->section)
                        : DashboardTabs::icon(m_page->asTab->tab);
}

QString DashboardPageFacts::viewFile() const
{
    return m_page->asTab ? DashboardPageViews::viewFile(m_page->asTab->tab) : QString();
}

bool DashboardPageFacts::isFramed() const
{
    return m_page->asSection && m_page->asSection->framed;
}

int DashboardPageFacts::tabSharingSection(int section) const
{
    // A number outside the enum gives -1 here rather than being clamped as in setSection.
    if (section < 0 || section > int(SettingsPageSection::Logs))
        return -1;
    const auto tab = DashboardTabs::tabSharingSection(SettingsPageSection(section));
    return tab ? int(*tab) : -1;
}
