#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"

#include "Features/Plugins/State/PluginContentBuilder.h"
#include "Features/Plugins/State/PluginDetailInstalledState.h"
#include "Features/Plugins/ViewModels/InstallPluginSheetViewModel.h"
#include "Features/Plugins/ViewModels/PluginContentListModel.h"
#include "Features/Plugins/ViewModels/PluginDetailCardViewModel.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Localization/I18n.h"
#include "Localization/LanguageManager.h"

namespace {

bool isIdle(const PluginListViewModel &model)
{
    return !model.isPerformingAction() && !model.isLoadingPlugins() && !model.isLoadingPluginCatalog()
        && !model.installingCatalogPluginName();
}

} // namespace

PluginsPageViewModel::PluginsPageViewModel(PluginListOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_content(new PluginContentListModel(this))
    , m_detailCard(new PluginDetailCardViewModel(this))
{
    connect(m_detailCard, &PluginDetailCardViewModel::closeRequested, this,
            &PluginsPageViewModel::dismissPluginCatalogDetail);
    m_model = makeModel();
    if (LanguageManager *language = LanguageManager::shared())
        connect(language, &LanguageManager::selectedLanguageChanged, this, &PluginsPageViewModel::recompute);
    recompute();
}

PluginListViewModel *PluginsPageViewModel::makeModel()
{
    auto *model = new PluginListViewModel(m_operations, this);
    for (const auto signal : {&PluginListViewModel::pluginsChanged, &PluginListViewModel::pluginCatalogChanged,
                              &PluginListViewModel::isLoadingPluginsChanged, &PluginListViewModel::isLoadingPluginCatalogChanged,
                              &PluginListViewModel::installingCatalogPluginNameChanged,
                              &PluginListViewModel::pluginCatalogErrorChanged}) {
        connect(model, signal, this, &PluginsPageViewModel::recompute);
    }
    connect(model, &PluginListViewModel::isPerformingActionChanged, this, &PluginsPageViewModel::refreshDetailCard);
    return model;
}

void PluginsPageViewModel::retire(PluginListViewModel *model)
{
    disconnect(model, nullptr, this, nullptr);
    // Checked once the running step has gone on to its next await: a load
    // that follows an action starts in the same step that ends the action.
    const auto deleteWhenIdle = [model = QPointer<PluginListViewModel>(model)] {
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
    checkLater();
}

void PluginsPageViewModel::startAfresh()
{
    retire(m_model);
    m_model = makeModel();
    Q_EMIT modelChanged();
    setSearchText(QString());
    setDisplayMode(PluginDisplayMode::Recommend);
    setShowInstallSheet(false);
    setSelectedPluginDetailItem(std::nullopt);
    recompute();
}

void PluginsPageViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    recompute();
}

void PluginsPageViewModel::setDisplayMode(PluginDisplayMode mode)
{
    if (m_displayMode == mode)
        return;
    m_displayMode = mode;
    Q_EMIT displayModeChanged();
    recompute();
}

// The install the sheet started goes on in the plugin list when it closes.
void PluginsPageViewModel::setShowInstallSheet(bool shown)
{
    if (showInstallSheet() == shown)
        return;
    if (shown) {
        m_installSheet = new InstallPluginSheetViewModel(m_model, this);
        connect(m_installSheet, &InstallPluginSheetViewModel::finished, this, [this] { setShowInstallSheet(false); });
    } else {
        m_installSheet->deleteLater();
        m_installSheet = nullptr;
    }
    Q_EMIT showInstallSheetChanged();
}

void PluginsPageViewModel::pageShown()
{
    m_model->startLoadPluginMarket(false);
}

void PluginsPageViewModel::refresh()
{
    m_model->startLoadPluginMarket(true);
}

void PluginsPageViewModel::updateAllPlugins()
{
    m_model->startUpdateAllPlugins();
}

void PluginsPageViewModel::installCatalogPlugin(const QString &rowKey)
{
    const std::optional<PluginContentRow> row = m_content->row(rowKey);
    if (row && row->kind == PluginContentRow::Kind::CatalogPlugin && row->catalogItem)
        m_model->installCatalogPlugin(*row->catalogItem);
}

void PluginsPageViewModel::presentPluginDetail(const QString &rowKey)
{
    const std::optional<PluginContentRow> row = m_content->row(rowKey);
    if (!row)
        return;
    if (row->kind == PluginContentRow::Kind::CatalogPlugin && row->catalogItem)
        setSelectedPluginDetailItem(PluginDetailPresentationItem::fromCatalog(*row->catalogItem, row->installedPlugin));
    else if (row->kind == PluginContentRow::Kind::InstalledPlugin && row->installedPlugin)
        setSelectedPluginDetailItem(PluginDetailPresentationItem::fromInstalled(*row->installedPlugin, row->catalogItem));
}

void PluginsPageViewModel::dismissPluginCatalogDetail()
{
    setSelectedPluginDetailItem(std::nullopt);
}

void PluginsPageViewModel::setSelectedPluginDetailItem(const std::optional<PluginDetailPresentationItem> &item)
{
    const auto idOf = [](const std::optional<PluginDetailPresentationItem> &detail) {
        return detail ? std::optional<QString>(detail->id) : std::nullopt;
    };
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
    const PluginLookupIndex index(m_model->pluginCatalog(), m_model->plugins());
    m_detailCard->show(m_selectedPluginDetailItem,
                       resolvedPluginDetailInstalledPlugin(*m_selectedPluginDetailItem, index), m_model);
}

void PluginsPageViewModel::recompute()
{
    const PluginListViewModel &model = *m_model;
    const PluginPageContent content = PluginContentBuilder::build({model.pluginCatalog(), model.plugins(), m_searchText,
                                                                   m_displayMode, model.isLoadingPlugins(),
                                                                   model.isLoadingPluginCatalog(), model.pluginCatalogError(),
                                                                   model.installingCatalogPluginName()});
    m_content->setRows(content.rows);
    m_contentState = content.state;
    m_contentStateText = content.text;
    m_contentStateSymbol = content.symbol;
    m_contentStateDetail = content.detail;
    m_hasGlobalPlugins = PluginContentBuilder::hasGlobalPlugins(model.plugins());
    m_showsInstalledCount = !model.pluginCatalog().isEmpty() || !model.plugins().isEmpty();
    m_installedCountText = I18n::format(QStringLiteral("catalog.count.installed"), std::nullopt,
                                        {QVariant::fromValue(qint64(model.plugins().size()))});
    refreshDetailCard();
    Q_EMIT contentChanged();
}
