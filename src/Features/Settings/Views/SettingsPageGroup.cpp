/*
 * Builds the sidebar's groups from the flat list of sections and narrows them to a search text,
 * keeping the order in both cases.
 */
#include "Features/Settings/Views/SettingsPageGroup.h"

QList<SettingsPageGroup> SettingsPageGroup::all()
{
    QList<SettingsPageGroup> groups;
    for (SettingsPageSection section : SettingsPageSections::allCases()) {
        const QString key = SettingsPageSections::groupKey(section);
        // Only the last group is compared, so a group's sections must be adjacent in allCases():
        // keys A, A, B, A would give three groups.
        if (groups.isEmpty() || groups.constLast().key != key)
            groups.append({key, {}});
        groups.last().sections.append(section);
    }
    return groups;
}

QList<SettingsPageGroup> SettingsPageGroup::filteredGroups(const QList<SettingsPageGroup> &groups,
                                                           const QString &searchText, const Translate &translate)
{
    const QString query = searchText.trimmed().toLower();
    if (query.isEmpty())
        return groups;
    QList<SettingsPageGroup> kept;
    for (const SettingsPageGroup &group : groups) {
        // A matching header settles the group, so its page titles aren't tested. Headers are
        // looked up without a fallback, while titles below fall back to their key.
        if (translate(group.key, std::nullopt).toLower().contains(query)) {
            kept.append(group);
            continue;
        }
        SettingsPageGroup matching{group.key, {}};
        for (SettingsPageSection section : group.sections) {
            const QString key = SettingsPageSections::titleKey(section);
            if (translate(key, key).toLower().contains(query))
                matching.sections.append(section);
        }
        if (!matching.sections.isEmpty())
            kept.append(matching);
    }
    return kept;
}
