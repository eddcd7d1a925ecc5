#include "Features/Skills/ViewModels/SkillsPageViewModel.h"

#include "Features/Skills/State/SkillContentBuilder.h"
#include "Features/Skills/ViewModels/SkillContentListModel.h"
#include "Features/Skills/ViewModels/SkillDetailCardViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/I18n.h"
#include "Localization/LanguageManager.h"

#include <QPointer>

#include <algorithm>

namespace {

bool isIdle(const SkillsViewModel &model)
{
    return !model.isLoadingSkills() && !model.isLoadingSkillCatalog() && !model.installingCatalogSkillName()
        && !model.upgradingCatalogSkillName() && !model.removingSkillName() && !model.isInstallingManualSkill();
}

} // namespace

SkillsPageViewModel::SkillsPageViewModel(SkillsViewModelOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_content(new SkillContentListModel(this))
    , m_detailCard(new SkillDetailCardViewModel(this))
{
    connect(m_detailCard, &SkillDetailCardViewModel::closeRequested, this,
            &SkillsPageViewModel::dismissSkillCatalogDetail);
    m_model = makeModel();
    if (LanguageManager *language = LanguageManager::shared())
        connect(language, &LanguageManager::selectedLanguageChanged, this, &SkillsPageViewModel::recompute);
    recompute();
}

SkillsViewModel *SkillsPageViewModel::makeModel()
{
    auto *model = new SkillsViewModel(m_operations, this);
    for (const auto signal : {&SkillsViewModel::skillsChanged, &SkillsViewModel::skillCatalogChanged,
                              &SkillsViewModel::isLoadingSkillsChanged, &SkillsViewModel::isLoadingSkillCatalogChanged,
                              &SkillsViewModel::skillCatalogErrorChanged, &SkillsViewModel::busyChanged}) {
        connect(model, signal, this, &SkillsPageViewModel::recompute);
    }
    connect(model, &SkillsViewModel::skillInstallStatesChanged, this, &SkillsPageViewModel::refreshDetailCard);
    return model;
}

void SkillsPageViewModel::retire(SkillsViewModel *model)
{
    disconnect(model, nullptr, this, nullptr);
    // Checked once the running step has gone on to its next await: a listing
    // that follows an action starts in the same step that ends the action.
    const auto deleteWhenIdle = [model = QPointer<SkillsViewModel>(model)] {
        if (model && isIdle(*model))
            model->deleteLater();
    };
    const auto checkLater = [model, deleteWhenIdle] {
        QMetaObject::invokeMethod(model, deleteWhenIdle, Qt::QueuedConnection);
    };
    for (const auto signal : {&SkillsViewModel::isLoadingSkillsChanged, &SkillsViewModel::isLoadingSkillCatalogChanged,
                              &SkillsViewModel::busyChanged}) {
        connect(model, signal, model, checkLater);
    }
    checkLater();
}

void SkillsPageViewModel::startAfresh()
{
    retire(m_model);
    m_model = makeModel();
    Q_EMIT modelChanged();
    setSearchText(QString());
    setDisplayMode(SkillDisplayMode::Recommend);
    setShowManualInstallSheet(false);
    setSelectedSkillDetailItem(std::nullopt);
    recompute();
}

void SkillsPageViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    recompute();
}

void SkillsPageViewModel::setDisplayMode(SkillDisplayMode mode)
{
    if (m_displayMode == mode)
        return;
    m_displayMode = mode;
    Q_EMIT displayModeChanged();
    recompute();
}

void SkillsPageViewModel::pageShown()
{
    m_model->startLoadSkillMarket(false);
}

void SkillsPageViewModel::refresh()
{
    m_model->startLoadSkillMarket(true);
}

void SkillsPageViewModel::installCatalogSkill(const QString &rowKey)
{
    const std::optional<SkillContentRow> row = m_content->row(rowKey);
    if (row && row->kind == SkillContentRow::Kind::CatalogSkill && row->catalogItem)
        m_model->installCatalogSkill(*row->catalogItem);
}

void SkillsPageViewModel::presentSkillDetail(const QString &rowKey)
{
    const std::optional<SkillContentRow> row = m_content->row(rowKey);
    if (!row)
        return;
    if (row->kind == SkillContentRow::Kind::CatalogSkill && row->catalogItem)
        setSelectedSkillDetailItem(SkillDetailPresentationItem::fromCatalog(*row->catalogItem));
    else if (row->kind == SkillContentRow::Kind::InstalledSkill && row->installedSkill)
        setSelectedSkillDetailItem(SkillDetailPresentationItem::fromInstalled(
            *row->installedSkill, row->catalogItem ? std::optional(*row->catalogItem) : std::nullopt));
}

void SkillsPageViewModel::dismissSkillCatalogDetail()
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

QCoro::Task<> SkillsPageViewModel::runManualInstall(QString repository)
{
    QPointer<SkillsPageViewModel> self(this);
    auto install = m_model->installManualSkill(std::move(repository));
    const bool installed = co_await std::move(install);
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
    const SkillPageContent content = SkillContentBuilder::build({model.skillCatalog(), model.skills(), m_searchText,
                                                                 m_displayMode, model.isLoadingSkills(),
                                                                 model.isLoadingSkillCatalog(), model.skillCatalogError(),
                                                                 model.installingCatalogSkillName()},
                                                                m_textIndex);
    m_content->setRows(content.rows);
    m_contentState = content.state;
    m_contentStateText = content.text;
    m_contentStateSymbol = content.symbol;
    m_contentStateDetail = content.detail;
    const bool showsCount = !model.skillCatalog().isEmpty() || !model.skills().isEmpty();
    m_installedCountText = showsCount ? I18n::format(QStringLiteral("catalog.count.installed"), std::nullopt,
                                                     {QVariant::fromValue(qint64(model.skills().size()))})
                                      : QString();
    refreshDetailCard();
    Q_EMIT contentChanged();
}
