/*
 * Keeps the plugins page in step with its current plugin list. Signals from the list run
 * recompute(), which builds the rows from the list, the search text and the display mode, then
 * refreshes the detail card and passes the result to the base class. Row keys coming back from the
 * page are looked up in those same rows before anything is installed or shown. Starting afresh
 * swaps in a new list, while the old one is cut off from the page and deletes itself once idle.
 */
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"

#include "Features/Plugins/State/PluginContentBuilder.h"
#include "Features/Plugins/State/PluginDetailInstalledState.h"
#include "Features/Plugins/ViewModels/InstallPluginSheetViewModel.h"
#include "Features/Plugins/ViewModels/PluginDetailCardViewModel.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"

namespace {

// Reads the same four states whose change signals retire() listens to. A state added here needs
// its signal added there, or a retired list could miss its last check.
bool isIdle(const PluginListViewModel &model)
{
    return !model.isPerformingAction() && !model.isLoadingPlugins() && !model.isLoadingPluginCatalog()
        && !model.installingCatalogPluginName();
}

} // namespace

PluginsPageViewModel::PluginsPageViewModel(CoreCommandOperations operations, QObject *parent)
    : CatalogPageViewModel(new PluginContentListModel, parent)
    , m_operations(std::move(operations))
    , m_rows(static_cast<PluginContentListModel *>(content()))
    , m_detailCard(new PluginDetailCardViewModel(this))
{
    connect(m_detailCard, &PluginDetailCardViewModel::closeRequested, this, &PluginsPageViewModel::dismissDetail);
    m_model = makeModel();
    // Comes last because recompute() dereferences both m_model and m_detailCard.
    recompute();
}

PluginListViewModel *PluginsPageViewModel::makeModel()
{
    auto *model = new PluginListViewModel(m_operations, this);
    // The braced list compiles only while these signals all have the same signature.
    for (const auto signal : {&PluginListViewModel::pluginsChanged, &PluginListViewModel::pluginCatalogChanged,
                              &PluginListViewModel::isLoadingPluginsChanged, &PluginListViewModel::isLoadingPluginCatalogChanged,
                              &PluginListViewModel::installingCatalogPluginNameChanged,
                              &PluginListViewModel::pluginCatalogErrorChanged}) {
        connect(model, signal, this, &PluginsPageViewModel::recompute);
    }
    // A running action is no input to the rows, so only the card is refreshed.
    connect(model, &PluginListViewModel::isPerformingActionChanged, this, &PluginsPageViewModel::refreshDetailCard);
    return model;
}

void PluginsPageViewModel::retire(PluginListViewModel *model)
{
    // Removes only connections whose receiver is the page, so a retired list can no longer trigger
    // recompute(). The connections made below have the list itself as receiver.
    disconnect(model, nullptr, this, nullptr);
    // Checked once the running step has gone on to its next await: a load
    // that follows an action starts in the same step that ends the action.
    const auto deleteWhenIdle = [model = QPointer<PluginListViewModel>(model)] {
        // Several checks may be queued at once. Each one judges the state at the moment it runs,
        // so one that finds new work does nothing and leaves it to the next change signal.
        if (model && isIdle(*model))
            model->deleteLater();
    };
    const auto checkLater = [model, deleteWhenIdle] {
        QMetaObject::invokeMethod(model, deleteWhenIdle, Qt::QueuedConnection);
    };
    for (const auto signal : {&PluginListViewModel::isPerformingActionChanged, &PluginListViewModel::isLoadingPluginsChanged,
                              &PluginListViewModel::isLoadingPluginCatalogChanged,
                              &PluginListViewModel::installingCatalogPluginNameChanged}) {
        connect(model, signal, model, checkLater);
    }
    // A list that is already idle may never emit these signals again, so the first check is queued
    // by hand.
    checkLater();
}

void PluginsPageViewModel::startAfresh()
{
    // Must come before the assignment below, which overwrites the page's pointer to the old list.
    retire(m_model);
    m_model = makeModel();
    Q_EMIT modelChanged();
    // An open sheet was built on the old list, so it is closed and not carried over.
    setShowInstallSheet(false);
    CatalogPageViewModel::startAfresh();
}

// The install the sheet started goes on in the plugin list when it closes.
void PluginsPageViewModel::setShowInstallSheet(bool shown)
{
    // Past this point, opening never overwrites a sheet and closing always finds one, since
    // showInstallSheet() only tells whether m_installSheet is set.
    if (showInstallSheet() == shown)
        return;
    if (shown) {
        m_installSheet = new InstallPluginSheetViewModel(m_model, this);
        connect(m_installSheet, &InstallPluginSheetViewModel::finished, this, [this] { setShowInstallSheet(false); });
    } else {
        // The close may be running inside the sheet's own finished signal, so the sheet must
        // outlive this call.
        m_installSheet->deleteLater();
        m_installSheet = nullptr;
    }
    Q_EMIT showInstallSheetChanged();
}

void PluginsPageViewModel::load(bool syncCatalog)
{
    m_model->startLoadPluginMarket(syncCatalog);
}

void PluginsPageViewModel::updateAllPlugins()
{
    m_model->startUpdateAllPlugins();
}

void PluginsPageViewModel::installCatalogItem(const QString &rowKey)
{
    if (const std::optional<PluginContentRow> row = m_rows->catalogRow(rowKey))
        m_model->installCatalogPlugin(*row->catalogItem);
}

void PluginsPageViewModel::presentDetail(const QString &rowKey)
{
    const std::optional<PluginContentRow> row = m_rows->row(rowKey);
    if (!row)
        return;
    // The row's kind decides which item leads, and the other goes along if there is one. A row
    // without its leading item leaves the current selection as it is.
    if (row->kind == PluginContentRow::Kind::CatalogItem && row->catalogItem)
        setSelectedPluginDetailItem(PluginDetailPresentationItem::fromCatalog(*row->catalogItem, row->installedPlugin));
    else if (row->kind == PluginContentRow::Kind::InstalledItem && row->installedPlugin)
        setSelectedPluginDetailItem(PluginDetailPresentationItem::fromInstalled(*row->installedPlugin, row->catalogItem));
}

void PluginsPageViewModel::dismissDetail()
{
    setSelectedPluginDetailItem(std::nullopt);
}

void PluginsPageViewModel::setSelectedPluginDetailItem(const std::optional<PluginDetailPresentationItem> &item)
{
    const auto idOf = [](const std::optional<PluginDetailPresentationItem> &detail) {
        return detail ? std::optional<QString>(detail->id) : std::nullopt;
    };
    // Compared before the assignment below, and by id alone: choosing the same plugin again with
    // newer data refreshes the card but emits no signal.
    const bool changed = idOf(m_selectedPluginDetailItem) != idOf(item);
    m_selectedPluginDetailItem = item;
    refreshDetailCard();
    if (changed)
        Q_EMIT selectedPluginDetailChanged();
}

void PluginsPageViewModel::refreshDetailCard()
{
    if (!m_selectedPluginDetailItem) {
        m_detailCard->show(std::nullopt, std::nullopt, m_model);
        return;
    }
    // Built from the list's present contents each time, so the installed plugin on the card
    // follows the list while the stored item stays unchanged.
    const PluginLookupIndex index(m_model->pluginCatalog(), m_model->plugins());
    m_detailCard->show(m_selectedPluginDetailItem,
                       resolvedPluginDetailInstalledPlugin(*m_selectedPluginDetailItem, index), m_model);
}

void PluginsPageViewModel::recompute()
{
    const PluginListViewModel &model = *m_model;
    const PluginPageContent content = PluginContentBuilder::build({model.pluginCatalog(), model.plugins(), searchText(),
                                                                   displayMode(), model.isLoadingPlugins(),
                                                                   model.isLoadingPluginCatalog(), model.pluginCatalogError(),
                                                                   model.installingCatalogPluginName()},
                                                                  m_textIndex);
    m_rows->setRows(content.rows);
    m_hasGlobalPlugins = PluginContentBuilder::hasGlobalPlugins(model.plugins());
    refreshDetailCard();
    // The totals count the whole lists, not the rows just built.
    showContent(content, model.pluginCatalog().size(), model.plugins().size());
}
