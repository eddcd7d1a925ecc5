#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The installed skills the details panel lists: all of them up to five, else
// the first five, each with its hover help from the catalog or itself.
class SessionSkillListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the session details panel model")

public:
    enum Role { SkillIdRole = Qt::UserRole + 1, NameRole, IsReadyRole, HelpRole };

    struct Item
    {
        QString id;
        QString name;
        bool isReady = false;
        QString help;

        bool operator==(const Item &) const = default;
    };

    static constexpr qsizetype shownLimit = 5;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSkills(const QList<SkillInfo> &skills, const QList<SkillCatalogItem> &catalog);
    const QList<Item> &items() const { return m_items; }

    static QList<SkillInfo> shownSkills(const QList<SkillInfo> &skills);
    // The catalog entry's localized description, else the skill's own, else its name.
    static QString skillHelp(const SkillInfo &skill, const QList<SkillCatalogItem> &catalog);

private:
    QList<Item> m_items;
};
