#include "Features/Dashboard/DashboardPageFacts.h"

#include <algorithm>

DashboardPageFacts::DashboardPageFacts(QObject *parent) : QObject(parent) {}

void DashboardPageFacts::setTab(int tab)
{
    const auto page = DashboardTab(std::clamp(tab, 0, int(DashboardTab::Logs)));
    if (m_tab == page)
        return;
    m_tab = page;
    Q_EMIT tabChanged();
}

int DashboardPageFacts::tabSharingSection(int section) const
{
    if (section < 0 || section > int(SettingsPageSection::Logs))
        return -1;
    const auto tab = DashboardTabs::tabSharingSection(SettingsPageSection(section));
    return tab ? int(*tab) : -1;
}
