/*
 * Turns the state of the skills view model into the page's rows, counts and detail card. A change
 * signal from the model leads to recompute, which builds the content, updates the rows and
 * refreshes the card. Actions come back from QML with a row key, which is looked up in the rows
 * and passed to the model as a catalog item or an installed skill. The manual install sheet has
 * its own flag, which a finished install clears.
 */
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"

#include "Features/Skills/State/SkillContentBuilder.h"
#include "Features/Skills/ViewModels/SkillDetailCardViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"

#include <QPointer>

#include <algorithm>

// The base class is given the row model, and m_rows is the same object under its own type. The
// final recompute fills the page at once, as the model may already hold skills from earlier loads.
SkillsPageViewModel::SkillsPageViewModel(SkillsViewModel *model, QObject *parent)
    : CatalogPageViewModel(new SkillContentListModel, parent)
    , m_model(model)
    , m_rows(static_cast<SkillContentListModel *>(content()))
    , m_detailCard(new SkillDetailCardViewModel(this))
{
    connect(m_detailCard, &SkillDetailCardViewModel::closeRequested, this, &SkillsPageViewModel::dismissDetail);
    // These signals cover the model's inputs to the builder in recompute.
    for (const auto signal : {&SkillsViewModel::skillsChanged, &SkillsViewModel::skillCatalogChanged,
                              &SkillsViewModel::isLoadingSkillsChanged, &SkillsViewModel::isLoadingSkillCatalogChanged,
                              &SkillsViewModel::skillCatalogErrorChanged, &SkillsViewModel::busyChanged}) {
        connect(m_model, signal, this, &SkillsPageViewModel::recompute);
    }
    // Install states are not among the builder's inputs; they only decide whether the card offers
    // an update, so the rows need not be built again.
    connect(m_model, &SkillsViewModel::skillInstallStatesChanged, this, &SkillsPageViewModel::refreshDetailCard);
    recompute();
}

void SkillsPageViewModel::startAfresh()
{
    m_model->expireSkillCatalog();
    setShowManualInstallSheet(false);
    CatalogPageViewModel::startAfresh();
}

void SkillsPageViewModel::load(bool syncCatalog)
{
    m_model->startLoadSkillMarket(syncCatalog);
}

void SkillsPageViewModel::installCatalogItem(const QString &rowKey)
{
    if (const std::optional<SkillContentRow> row = m_rows->catalogRow(rowKey))
        m_model->installCatalogSkill(*row->catalogItem);
}

void SkillsPageViewModel::presentDetail(const QString &rowKey)
{
    const std::optional<SkillContentRow> row = m_rows->row(rowKey);
    if (!row)
        return;
    // An installed row brings its catalog item along when it has one, because the card can upgrade
    // only with that item. Rows of other kinds open nothing and leave the present card as it is.
    if (row->kind == SkillContentRow::Kind::CatalogItem && row->catalogItem)
        setSelectedSkillDetailItem(SkillDetailPresentationItem::fromCatalog(*row->catalogItem));
    else if (row->kind == SkillContentRow::Kind::InstalledItem && row->installedSkill)
        setSelectedSkillDetailItem(SkillDetailPresentationItem::fromInstalled(
            *row->installedSkill, row->catalogItem ? std::optional(*row->catalogItem) : std::nullopt));
}

void SkillsPageViewModel::dismissDetail()
{
    setSelectedSkillDetailItem(std::nullopt);
}

void SkillsPageViewModel::openManualInstallSheet()
{
    setShowManualInstallSheet(true);
}

void SkillsPageViewModel::cancelManualInstallSheet()
{
    setShowManualInstallSheet(false);
}

void SkillsPageViewModel::dismissManualInstallSheetByBackdrop()
{
    if (!m_model->isInstallingManualSkill())
        setShowManualInstallSheet(false);
}

void SkillsPageViewModel::installManualSkill(const QString &repository)
{
    runManualInstall(repository);
}

// The repository is taken by value, since the caller's string may be gone once the coroutine is
// suspended.
QCoro::Task<> SkillsPageViewModel::runManualInstall(QString repository)
{
    QPointer<SkillsPageViewModel> self(this);
    auto install = m_model->installManualSkill(std::move(repository));
    const bool installed = co_await std::move(install);
    // The page may be destroyed while the install runs, so self is tested before any member is
    // touched. False also covers a rejected address and a call made while another manual install
    // was running.
    if (self && installed)
        setShowManualInstallSheet(false);
}

void SkillsPageViewModel::setShowManualInstallSheet(bool shown)
{
    if (m_showManualInstallSheet == shown)
        return;
    m_showManualInstallSheet = shown;
    Q_EMIT showManualInstallSheetChanged();
}

void SkillsPageViewModel::setSelectedSkillDetailItem(const std::optional<SkillDetailPresentationItem> &item)
{
    m_selectedSkillDetailItem = item;
    refreshDetailCard();
}

void SkillsPageViewModel::refreshDetailCard()
{
    // The installed skill is looked up afresh by name. Its id would not do, as publishSkills gives
    // some skills a new one on every listing, and an item opened from the catalog must also find
    // its skill once that is installed.
    std::optional<SkillInfo> installed;
    if (m_selectedSkillDetailItem) {
        const QList<SkillInfo> &skills = m_model->skills();
        const auto found = std::find_if(skills.cbegin(), skills.cend(), [this](const SkillInfo &skill) {
            return skill.name == m_selectedSkillDetailItem->name;
        });
        if (found != skills.cend())
            installed = *found;
    }
    m_detailCard->show(m_selectedSkillDetailItem, installed, m_model);
}

void SkillsPageViewModel::recompute()
{
    const SkillsViewModel &model = *m_model;
    // m_textIndex lives as long as the page, so the texts it prepared serve the next build too,
    // for instance while the user types a search.
    const SkillPageContent content = SkillContentBuilder::build({model.skillCatalog(), model.skills(), searchText(),
                                                                 displayMode(), model.isLoadingSkills(),
                                                                 model.isLoadingSkillCatalog(), model.skillCatalogError(),
                                                                 model.installingCatalogSkillName()},
                                                                m_textIndex);
    m_rows->setRows(content.rows);
    refreshDetailCard();
    // The counts are those of the full lists, so a search that hides rows does not change them.
    showContent(content, model.skillCatalog().size(), model.skills().size());
}
