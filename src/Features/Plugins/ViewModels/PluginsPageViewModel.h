#pragma once

#include "Features/CatalogKit/ViewModels/CatalogPageViewModel.h"
#include "Features/Plugins/Models/PluginDetailPresentationItem.h"
#include "Features/Plugins/State/PluginCatalogKind.h"
#include "Features/Plugins/ViewModels/PluginContentListModel.h"
#include "Core/Command/CoreCommandOperations.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class InstallPluginSheetViewModel;
class PluginDetailCardViewModel;
class PluginListViewModel;
Q_MOC_INCLUDE("Features/Plugins/ViewModels/InstallPluginSheetViewModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginDetailCardViewModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginListViewModel.h")

// The plugins page: its own plugin list and what the page shows of it.
// Leaving the page starts it afresh with a new plugin list; a list whose
// work still runs is kept until that work ends.
class PluginsPageViewModel : public CatalogPageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(PluginListViewModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(bool showInstallSheet READ showInstallSheet WRITE setShowInstallSheet NOTIFY showInstallSheetChanged)
    // A new one for each showing of the sheet; null while it is closed.
    Q_PROPERTY(InstallPluginSheetViewModel *installSheet READ installSheet NOTIFY showInstallSheetChanged)
    Q_PROPERTY(PluginDetailCardViewModel *detailCard READ detailCard CONSTANT)
    Q_PROPERTY(bool hasGlobalPlugins READ hasGlobalPlugins NOTIFY contentChanged)
    Q_PROPERTY(bool hasSelectedPluginDetail READ hasSelectedPluginDetail NOTIFY selectedPluginDetailChanged)

public:
    // The operations every plugin list of the page is made with.
    explicit PluginsPageViewModel(CoreCommandOperations operations, QObject *parent = nullptr);

    PluginListViewModel *model() const { return m_model; }
    bool showInstallSheet() const { return m_installSheet != nullptr; }
    void setShowInstallSheet(bool shown);
    InstallPluginSheetViewModel *installSheet() const { return m_installSheet; }
    PluginDetailCardViewModel *detailCard() const { return m_detailCard; }
    PluginContentListModel *rows() const { return m_rows; }
    bool hasGlobalPlugins() const { return m_hasGlobalPlugins; }
    const std::optional<PluginDetailPresentationItem> &selectedPluginDetailItem() const { return m_selectedPluginDetailItem; }
    bool hasSelectedPluginDetail() const { return m_selectedPluginDetailItem.has_value(); }

    Q_INVOKABLE void updateAllPlugins();
    void installCatalogItem(const QString &rowKey) override;
    void presentDetail(const QString &rowKey) override;
    void dismissDetail() override;

    void load(bool syncCatalog) override;
    // Also with a new plugin list and no install sheet.
    void startAfresh() override;

Q_SIGNALS:
    void modelChanged();
    void showInstallSheetChanged();
    void selectedPluginDetailChanged();

private:
    PluginListViewModel *makeModel();
    // Kept until its loads and actions end, so their outcome still reaches the user.
    void retire(PluginListViewModel *model);
    void recompute() override;
    void refreshDetailCard();
    void setSelectedPluginDetailItem(const std::optional<PluginDetailPresentationItem> &item);

    CoreCommandOperations m_operations;
    PluginListViewModel *m_model = nullptr;
    PluginContentListModel *m_rows = nullptr;
    PluginDetailCardViewModel *m_detailCard = nullptr;
    InstallPluginSheetViewModel *m_installSheet = nullptr;
    std::optional<PluginDetailPresentationItem> m_selectedPluginDetailItem;
    PluginTextIndex m_textIndex;
    bool m_hasGlobalPlugins = false;
};
