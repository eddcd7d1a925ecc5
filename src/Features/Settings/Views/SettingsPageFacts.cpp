/*
 * Holds the page number from which the title, symbol and frame flag are looked up on read.
 */
#include "Features/Settings/Views/SettingsPageFacts.h"

#include <algorithm>

SettingsPageFacts::SettingsPageFacts(QObject *parent) : QObject(parent) {}

void SettingsPageFacts::setSection(int section)
{
    const int lastSection = int(SettingsPageSection::Logs);
    // Clamping comes before the cast: -1 becomes 0.
    const auto page = SettingsPageSection(std::clamp(section, 0, lastSection));
    if (m_section == page)
        return;
    m_section = page;
    Q_EMIT sectionChanged();
}
