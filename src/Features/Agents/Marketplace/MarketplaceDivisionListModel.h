#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MarketplaceCatalog;

// The overview's sections: each division with at least one entry matching the
// search text, in the catalogue's division order.
class MarketplaceDivisionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MarketplaceViewModel")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { DivisionRole = Qt::UserRole + 1, TitleRole, EmojiRole, AgentCountRole };
    Q_ENUM(Role)

    explicit MarketplaceDivisionListModel(const MarketplaceCatalog &catalog, QObject *parent = nullptr);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    int count() const { return int(m_groups.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The symbol in front of a section title; a folder for unknown divisions.
    static QString divisionEmoji(const QString &division);

Q_SIGNALS:
    void searchTextChanged();
    void countChanged();

private:
    struct Group
    {
        QString division;
        int agentCount = 0;

        friend bool operator==(const Group &, const Group &) = default;
    };
    friend class KeyedRowsUpdate;
    QList<Group> groups() const;

    const MarketplaceCatalog &m_catalog;
    QString m_searchText;
    QList<Group> m_groups;
};
