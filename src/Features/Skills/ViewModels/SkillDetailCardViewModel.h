#pragma once

#include "Features/CatalogKit/ViewModels/CatalogDetailCardViewModel.h"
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
class SkillDetailCardViewModel : public CatalogDetailCardViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SkillsPageViewModel")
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
    QString documentation() const override { return m_item ? m_item->detailMarkdown() : QString(); }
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

Q_SIGNALS:
    void removalPendingChanged();

private:
    // Whether it is ready, and whether an update is available.
    QStringList kindChips() const override;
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
