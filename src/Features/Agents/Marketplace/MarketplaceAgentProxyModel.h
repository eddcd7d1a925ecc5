#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The entries of one division (all when empty) that match a search text, in
// catalogue order. Its source is a MarketplaceAgentListModel.
class MarketplaceAgentProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString division READ division WRITE setDivision NOTIFY divisionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    explicit MarketplaceAgentProxyModel(QObject *parent = nullptr);

    QString division() const { return m_division; }
    void setDivision(const QString &division);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

Q_SIGNALS:
    void divisionChanged();
    void searchTextChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_division;
    QString m_searchText;
    QString m_foldedSearchText;
};
