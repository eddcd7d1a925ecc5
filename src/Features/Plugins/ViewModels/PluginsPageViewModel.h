#pragma once

#include "Features/Plugins/Models/PluginDetailPresentationItem.h"
#include "Features/Plugins/Models/PluginDisplayMode.h"
#include "Features/Plugins/State/PluginPageContent.h"
#include "Features/Plugins/ViewModels/PluginListOperations.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class InstallPluginSheetViewModel;
class PluginContentListModel;
class PluginDetailCardViewModel;
class PluginListViewModel;
Q_MOC_INCLUDE("Features/Plugins/ViewModels/InstallPluginSheetViewModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginContentListModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginDetailCardViewModel.h")
Q_MOC_INCLUDE("Features/Plugins/ViewModels/PluginListViewModel.h")

// The plugins page: its own plugin list, the search text and mode, and what
// the page shows of them, computed again whenever the list, the search, the
// mode or the language changes. Leaving the page starts it afresh with a new
// plugin list; a list whose work still runs is kept until that work ends.
class PluginsPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(PluginListViewModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(PluginDisplayModeType::Value displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    Q_PROPERTY(bool showInstallSheet READ showInstallSheet WRITE setShowInstallSheet NOTIFY showInstallSheetChanged)
    // A new one for each showing of the sheet; null while it is closed.
    Q_PROPERTY(InstallPluginSheetViewModel *installSheet READ installSheet NOTIFY showInstallSheetChanged)
    Q_PROPERTY(PluginDetailCardViewModel *detailCard READ detailCard CONSTANT)
    Q_PROPERTY(PluginContentListModel *content READ content CONSTANT)
    Q_PROPERTY(PluginPageContentType::State contentState READ contentState NOTIFY contentChanged)
    // The loading text or the empty state's title.
    Q_PROPERTY(QString contentStateText READ contentStateText NOTIFY contentChanged)
    Q_PROPERTY(QString contentStateSymbol READ contentStateSymbol NOTIFY contentChanged)
    Q_PROPERTY(QString contentStateDetail READ contentStateDetail NOTIFY contentChanged)
    Q_PROPERTY(bool hasGlobalPlugins READ hasGlobalPlugins NOTIFY contentChanged)
    Q_PROPERTY(bool showsInstalledCount READ showsInstalledCount NOTIFY contentChanged)
    Q_PROPERTY(QString installedCountText READ installedCountText NOTIFY contentChanged)
    Q_PROPERTY(bool hasSelectedPluginDetail READ hasSelectedPluginDetail NOTIFY selectedPluginDetailChanged)

public:
    // The operations every plugin list of the page is made with.
    explicit PluginsPageViewModel(PluginListOperations operations, QObject *parent = nullptr);

    PluginListViewModel *model() const { return m_model; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    PluginDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(PluginDisplayMode mode);
    bool showInstallSheet() const { return m_installSheet != nullptr; }
    void setShowInstallSheet(bool shown);
    InstallPluginSheetViewModel *installSheet() const { return m_installSheet; }
    PluginDetailCardViewModel *detailCard() const { return m_detailCard; }
    PluginContentListModel *content() const { return m_content; }
    PluginPageContent::State contentState() const { return m_contentState; }
    QString contentStateText() const { return m_contentStateText; }
    QString contentStateSymbol() const { return m_contentStateSymbol; }
    QString contentStateDetail() const { return m_contentStateDetail; }
    bool hasGlobalPlugins() const { return m_hasGlobalPlugins; }
    bool showsInstalledCount() const { return m_showsInstalledCount; }
    QString installedCountText() const { return m_installedCountText; }
    const std::optional<PluginDetailPresentationItem> &selectedPluginDetailItem() const { return m_selectedPluginDetailItem; }
    bool hasSelectedPluginDetail() const { return m_selectedPluginDetailItem.has_value(); }

    // Each showing loads the catalog (synced only when there is none) and the installed list.
    Q_INVOKABLE void pageShown();
    // Syncs the catalog from its repository, then reloads.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void updateAllPlugins();
    // The catalog item of a catalog row.
    Q_INVOKABLE void installCatalogPlugin(const QString &rowKey);
    // The detail of a plugin row, with the partner found when the row was built.
    Q_INVOKABLE void presentPluginDetail(const QString &rowKey);
    Q_INVOKABLE void dismissPluginCatalogDetail();

    // The page as when first shown: a new plugin list, Recommend, no search, nothing open.
    void startAfresh();

Q_SIGNALS:
    void modelChanged();
    void searchTextChanged();
    void displayModeChanged();
    void showInstallSheetChanged();
    void contentChanged();
    void selectedPluginDetailChanged();

private:
    PluginListViewModel *makeModel();
    // Kept until its loads and actions end, so their outcome still reaches the user.
    void retire(PluginListViewModel *model);
    void recompute();
    void refreshDetailCard();
    void setSelectedPluginDetailItem(const std::optional<PluginDetailPresentationItem> &item);

    PluginListOperations m_operations;
    PluginListViewModel *m_model = nullptr;
    PluginContentListModel *m_content = nullptr;
    PluginDetailCardViewModel *m_detailCard = nullptr;
    InstallPluginSheetViewModel *m_installSheet = nullptr;
    QString m_searchText;
    PluginDisplayMode m_displayMode = PluginDisplayMode::Recommend;
    std::optional<PluginDetailPresentationItem> m_selectedPluginDetailItem;
    PluginPageContent::State m_contentState = PluginPageContent::State::List;
    QString m_contentStateText;
    QString m_contentStateSymbol;
    QString m_contentStateDetail;
    bool m_hasGlobalPlugins = false;
    bool m_showsInstalledCount = false;
    QString m_installedCountText;
};
