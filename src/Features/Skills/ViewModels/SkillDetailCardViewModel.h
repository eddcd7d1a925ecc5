#pragma once

#include "Features/Skills/Models/SkillDetailPresentationItem.h"
#include "Features/Skills/Models/SkillInfo.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SkillsViewModel;

// The open skill detail card: the item it was opened with and, refreshed on
// every pass of the page, the installed skill of that name, the running work
// and whether the catalog holds newer content. Its actions go to the page's
// skills view model; removal waits for the user's confirmation.
class SkillDetailCardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SkillsPageViewModel")
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed)
    Q_PROPERTY(QString detailId READ detailId NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString documentation READ documentation NOTIFY changed)
    Q_PROPERTY(QStringList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY changed)
    Q_PROPERTY(bool isUpgrading READ isUpgrading NOTIFY changed)
    Q_PROPERTY(bool isRemoving READ isRemoving NOTIFY changed)
    Q_PROPERTY(bool isUpdateAvailable READ isUpdateAvailable NOTIFY changed)
    Q_PROPERTY(bool isRemovalPending READ isRemovalPending NOTIFY removalPendingChanged)
    Q_PROPERTY(QString removalMessage READ removalMessage NOTIFY removalPendingChanged)

public:
    explicit SkillDetailCardViewModel(QObject *parent = nullptr);

    // What the page's latest pass found; no item closes the card.
    void show(const std::optional<SkillDetailPresentationItem> &item, const std::optional<SkillInfo> &installedSkill,
              SkillsViewModel *model);

    const std::optional<SkillDetailPresentationItem> &item() const { return m_item; }
    bool isPresented() const { return m_item.has_value(); }
    QString detailId() const { return m_item ? m_item->id : QString(); }
    QString displayName() const { return m_item ? m_item->displayName : QString(); }
    QString summary() const { return m_item ? m_item->description : QString(); }
    QString documentation() const { return m_item ? m_item->detailMarkdown() : QString(); }
    QStringList chips() const;
    bool isInstalled() const { return m_installedSkill.has_value(); }
    bool canRemove() const;
    bool isInstalling() const;
    bool isUpgrading() const;
    bool isRemoving() const;
    bool isUpdateAvailable() const;
    bool isRemovalPending() const { return m_skillPendingRemoval.has_value(); }
    QString removalMessage() const;

    Q_INVOKABLE void install();
    Q_INVOKABLE void upgrade();
    // Asks first: the confirmation shows while a removal is pending.
    Q_INVOKABLE void requestRemoval();
    Q_INVOKABLE void confirmRemoval();
    Q_INVOKABLE void cancelRemoval();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void removalPendingChanged();
    void closeRequested();

private:
    // The revision of the item's catalog folder, read on a worker from the
    // shared revision cache; read again when the catalog moves on.
    QCoro::Task<> readSkillRevision(SkillCatalogItem item, std::optional<QString> catalogRevision);
    void followSkillRevision();

    std::optional<SkillDetailPresentationItem> m_item;
    std::optional<SkillInfo> m_installedSkill;
    std::optional<SkillInfo> m_skillPendingRemoval;
    QPointer<SkillsViewModel> m_model;
    // For the item id and catalog revision it was read for.
    QString m_revisionItemId;
    std::optional<QString> m_revisionCatalogRevision;
    std::optional<QString> m_skillRevision;
};
