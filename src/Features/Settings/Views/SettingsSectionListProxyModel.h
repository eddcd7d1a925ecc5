/*
 * Gives QML a filtered view of a settings section list, driven by two writable properties: the
 * source list and the search text. Both setters ignore an unchanged value, and a changed text
 * refreshes the groups that the row filter reads.
 */
#pragma once

#include "Features/Settings/Views/SettingsPageGroup.h"

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

class SettingsSectionListModel;
// The property type is only forward declared here, so moc's generated code needs this header to
// see it in full.
Q_MOC_INCLUDE("Features/Settings/Views/SettingsSectionListModel.h")

// The sidebar rows that the search text keeps (SettingsPageGroup::filteredGroups).
class SettingsSectionListProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsSectionListModel *sourceList READ sourceList WRITE setSourceList NOTIFY sourceListChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    explicit SettingsSectionListProxyModel(QObject *parent = nullptr);

    SettingsSectionListModel *sourceList() const { return m_sourceList; }
    void setSourceList(SettingsSectionListModel *model);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

Q_SIGNALS:
    void sourceListChanged();
    void searchTextChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void refilter();

    // Not owned; kept beside the base class's source model to reach the typed row().
    SettingsSectionListModel *m_sourceList = nullptr;
    QString m_searchText;
    // The groups of the last refilter; all groups until a search text is set.
    QList<SettingsPageGroup> m_visibleGroups;
};
