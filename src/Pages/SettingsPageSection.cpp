/*
 * Answers questions about a settings page from its row in the page table, reading the half that
 * describes the settings window. The order of the enum is the order in which allCases() lists the
 * pages.
 */
#include "Pages/SettingsPageSection.h"

#include "Localization/I18n.h"
#include "Pages/PageTable.h"

namespace SettingsPageSections {

namespace {

const PageTable::AsSection &named(SettingsPageSection section)
{
    // Dereferenced unchecked: a static_assert beside the table proves that each section has a row
    // with this half filled.
    return *PageTable::page(section).asSection;
}

} // namespace

QString rawValue(SettingsPageSection section)
{
    return QString::fromLatin1(named(section).rawValue);
}

std::optional<SettingsPageSection> fromRawValue(const QString &raw)
{
    for (SettingsPageSection section : allCases()) {
        if (raw == QLatin1String(named(section).rawValue))
            return section;
    }
    return std::nullopt;
}

QList<SettingsPageSection> allCases()
{
    QList<SettingsPageSection> sections;
    // Relies on Logs being the last enumerator and on values without gaps.
    for (int section = 0; section <= int(SettingsPageSection::Logs); ++section)
        sections.append(SettingsPageSection(section));
    return sections;
}

QString titleKey(SettingsPageSection section)
{
    return QString::fromLatin1(named(section).titleKey);
}

QString systemImage(SettingsPageSection section)
{
    return QString::fromLatin1(named(section).icon);
}

QString groupKey(SettingsPageSection section)
{
    return QString::fromLatin1(named(section).groupKey);
}

bool isFramed(SettingsPageSection section)
{
    return named(section).framed;
}

QString displayedTitle(SettingsPageSection section)
{
    const QString key = titleKey(section);
    // The key is passed as the second argument too, since it is itself the English title.
    return I18n::t(key, key);
}

} // namespace SettingsPageSections
