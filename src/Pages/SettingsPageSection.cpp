#include "Pages/SettingsPageSection.h"

#include "Localization/I18n.h"

#include <array>

namespace SettingsPageSections {

namespace {

struct PageFacts
{
    const char *rawValue;
    const char *titleKey;
    const char *systemImage;
    const char *groupKey;
    bool framed;
};

constexpr std::array<PageFacts, 10> pages = {{
    {"profile", "Profile", "person.crop.circle", "settings.group.account", true},
    {"preferences", "Preferences", "paintbrush.pointed", "settings.group.account", true},
    {"persona", "Persona", "person.text.rectangle", "settings.group.account", true},
    {"status", "Status", "chart.bar.fill", "settings.group.system", false},
    {"gateway", "Gateway", "network", "settings.group.configuration", true},
    {"provider", "Providers", "cpu", "settings.group.configuration", true},
    {"budget", "Budget", "dollarsign.gauge.chart.lefthalf.righthalf", "settings.group.configuration", false},
    {"models", "Models", "cube.fill", "settings.group.advanced", false},
    {"channels", "Channels", "bubble.left.and.bubble.right.fill", "settings.group.advanced", false},
    {"logs", "Logs", "doc.text.magnifyingglass", "settings.group.advanced", false},
}};

const PageFacts &facts(SettingsPageSection section)
{
    return pages[std::size_t(section)];
}

} // namespace

QString rawValue(SettingsPageSection section)
{
    return QString::fromLatin1(facts(section).rawValue);
}

std::optional<SettingsPageSection> fromRawValue(const QString &raw)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (raw == QLatin1String(pages[i].rawValue))
            return SettingsPageSection(i);
    }
    return std::nullopt;
}

QList<SettingsPageSection> allCases()
{
    QList<SettingsPageSection> sections;
    for (std::size_t i = 0; i < pages.size(); ++i)
        sections.append(SettingsPageSection(i));
    return sections;
}

QString titleKey(SettingsPageSection section)
{
    return QString::fromLatin1(facts(section).titleKey);
}

QString systemImage(SettingsPageSection section)
{
    return QString::fromLatin1(facts(section).systemImage);
}

QString groupKey(SettingsPageSection section)
{
    return QString::fromLatin1(facts(section).groupKey);
}

bool isFramed(SettingsPageSection section)
{
    return facts(section).framed;
}

QString displayedTitle(SettingsPageSection section)
{
    const QString key = titleKey(section);
    return I18n::t(key, key);
}

} // namespace SettingsPageSections
