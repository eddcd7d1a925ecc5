#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The ten pages of the settings window, in the order every list shows them;
// their facts stand in the page table in PageTable.cpp.
namespace SettingsPageSections {
Q_NAMESPACE
QML_NAMED_ELEMENT(SettingsPageSection)

enum class SettingsPageSection {
    Profile,
    Preferences,
    Persona,
    Status,
    Gateway,
    Provider,
    Budget,
    Models,
    Channels,
    Logs,
};
Q_ENUM_NS(SettingsPageSection)

QString rawValue(SettingsPageSection section);
// Exact, case-sensitive match of one raw value; anything else is no page.
std::optional<SettingsPageSection> fromRawValue(const QString &raw);
QList<SettingsPageSection> allCases();
// Also the English title.
QString titleKey(SettingsPageSection section);
QString systemImage(SettingsPageSection section);
// The sidebar group that lists the page.
QString groupKey(SettingsPageSection section);
// Framed pages sit in the settings page column under a large title; the
// others bring their own layout.
bool isFramed(SettingsPageSection section);
QString displayedTitle(SettingsPageSection section);

} // namespace SettingsPageSections

using SettingsPageSection = SettingsPageSections::SettingsPageSection;
