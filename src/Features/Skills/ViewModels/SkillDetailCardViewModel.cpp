/*
 * Keeps the open card in step with the skills view model and passes the card's actions on to it.
 * Each show() replaces the item and the installed skill, then followSkillRevision decides whether
 * the revision of the item's catalog folder must be read again. That read finishes later and
 * announces itself with another changed(). Removal takes two steps, with the skill held as pending
 * between the request and the confirmation.
 */
#include "Features/Skills/ViewModels/SkillDetailCardViewModel.h"

#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/I18n.h"

SkillDetailCardViewModel::SkillDetailCardViewModel(QObject *parent)
    : CatalogDetailCardViewModel(parent)
{
}

void SkillDetailCardViewModel::show(const std::optional<SkillDetailPresentationItem> &item,
                                    const std::optional<SkillInfo> &installedSkill, SkillsViewModel *model)
{
    m_item = item;
    // With no item there is no installed skill either, so canRemove and the status chip cannot
    // answer for a closed card.
    m_installedSkill = item ? installedSkill : std::nullopt;
    m_model = model;
    showFace(item, m_installedSkill.has_value());
    // Closing the card drops a removal still waiting for its answer, so the question does not
    // outlive the card.
    if (!m_item && m_skillPendingRemoval) {
        m_skillPendingRemoval.reset();
        Q_EMIT removalPendingChanged();
    }
    followSkillRevision();
    Q_EMIT changed();
}

void SkillDetailCardViewModel::followSkillRevision()
{
    // A revision is needed only to compare an installed skill with its catalog item. Clearing the
    // id also makes the next pass that has both start a new read.
    if (!m_item || !m_item->catalogItem || !m_installedSkill || !m_model) {
        m_revisionItemId.clear();
        m_skillRevision.reset();
        return;
    }
    const std::optional<QString> &catalogRevision = m_model->skillCatalogRevision();
    // show() runs on every pass of the page; without this check each pass would start another read
    // and forget the revision already found.
    if (m_revisionItemId == m_item->id && m_revisionCatalogRevision == catalogRevision)
        return;
    m_revisionItemId = m_item->id;
    m_revisionCatalogRevision = catalogRevision;
    // The old revision belongs to another item or catalog, so it goes before the new read starts
    // rather than when it ends.
    m_skillRevision.reset();
    readSkillRevision(*m_item->catalogItem, catalogRevision);
}

// Takes its arguments by value because the coroutine outlives the call, while the card's item may
// be replaced in the meantime.
QCoro::Task<> SkillDetailCardViewModel::readSkillRevision(SkillCatalogItem item, std::optional<QString> catalogRevision)
{
    QPointer<SkillDetailCardViewModel> self(this);
    const QString itemId = m_revisionItemId;
    auto reading = SkillCatalogService::skillRevision(std::move(item), SkillCatalogService::workingCopy().catalogPath());
    std::optional<QString> revision = co_await std::move(reading);
    // The card may be gone or may have moved on during the read. If it was opened on A and then on
    // B, m_revisionItemId holds B when A's read ends, and A's revision is dropped.
    if (!self || m_revisionItemId != itemId || m_revisionCatalogRevision != catalogRevision)
        co_return;
    m_skillRevision = std::move(revision);
    Q_EMIT changed();
}

QStringList SkillDetailCardViewModel::kindChips() const
{
    QStringList chips;
    if (m_installedSkill)
        chips.append(I18n::t(m_installedSkill->status == SkillStatus::Ready ? QStringLiteral("catalog.status.ready")
                                                                       : QStringLiteral("catalog.status.missing")));
    if (isUpdateAvailable())
        chips.append(I18n::t(QStringLiteral("catalog.status.updateAvailable"), QStringLiteral("Update available")));
    return chips;
}

bool SkillDetailCardViewModel::canRemove() const
{
    return m_installedSkill && SkillsViewModel::canRemoveSkill(*m_installedSkill);
}

// Work is matched by skill name, the only thing the view model keeps about it, so it shows on the
// card wherever it was started.
bool SkillDetailCardViewModel::isInstalling() const
{
    return m_item && m_model && m_model->installingCatalogSkillName() == m_item->name;
}

bool SkillDetailCardViewModel::isUpgrading() const
{
    return m_item && m_model && m_model->upgradingCatalogSkillName() == m_item->name;
}

bool SkillDetailCardViewModel::isRemoving() const
{
    return m_item && m_model && m_model->removingSkillName() == m_item->name;
}

bool SkillDetailCardViewModel::isUpdateAvailable() const
{
    // The id check keeps a revision read for one item from being used to judge another.
    if (!m_item || !m_item->catalogItem || !m_installedSkill || !m_model || m_revisionItemId != m_item->id)
        return false;
    return SkillInstallStateStore::hasUpdate(m_item->catalogItem->name, m_skillRevision, m_model->skillCatalogRevision(),
                                             m_model->skillInstallStates());
}

QString SkillDetailCardViewModel::removalMessage() const
{
    return m_skillPendingRemoval
        ? I18n::format(QStringLiteral("skills.alert.removeMessage"), std::nullopt, {m_skillPendingRemoval->name})
        : QString();
}

void SkillDetailCardViewModel::install()
{
    if (m_item && m_item->catalogItem && m_model)
        m_model->installCatalogSkill(*m_item->catalogItem);
}

void SkillDetailCardViewModel::upgrade()
{
    if (m_item && m_item->catalogItem && m_model)
        m_model->upgradeCatalogSkill(*m_item->catalogItem);
}

void SkillDetailCardViewModel::requestRemoval()
{
    if (!m_installedSkill)
        return;
    // A copy, so later passes that refresh m_installedSkill do not change which skill the user is
    // asked about.
    m_skillPendingRemoval = m_installedSkill;
    Q_EMIT removalPendingChanged();
}

void SkillDetailCardViewModel::confirmRemoval()
{
    if (!m_skillPendingRemoval)
        return;
    // Copied before the reset destroys it; the question is then already closed when the removal
    // starts.
    const SkillInfo skill = *m_skillPendingRemoval;
    m_skillPendingRemoval.reset();
    Q_EMIT removalPendingChanged();
    if (m_model)
        m_model->removeSkill(skill);
}

void SkillDetailCardViewModel::cancelRemoval()
{
    if (!m_skillPendingRemoval)
        return;
    m_skillPendingRemoval.reset();
    Q_EMIT removalPendingChanged();
}
