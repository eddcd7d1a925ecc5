#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"
#include "Features/CatalogKit/Services/CatalogCommands.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The installed plugins as the core lists them, the catalog read from its
// local clone, and every plugin operation: each one command line of the core,
// judged by its output or exit status, reported, and followed by a reload.
class PluginListViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app's service container")
    Q_PROPERTY(bool isLoadingPlugins READ isLoadingPlugins NOTIFY isLoadingPluginsChanged)
    Q_PROPERTY(bool isLoadingPluginCatalog READ isLoadingPluginCatalog NOTIFY isLoadingPluginCatalogChanged)
    // Empty while no catalog install runs.
    Q_PROPERTY(QString installingCatalogPluginName READ installingCatalogPluginNameText
                   NOTIFY installingCatalogPluginNameChanged)
    // Empty when the last catalog load did not fail.
    Q_PROPERTY(QString pluginCatalogError READ pluginCatalogErrorText NOTIFY pluginCatalogErrorChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)

public:
    static inline const QString syncSentinel = QStringLiteral("__ORVANE_PLUGIN_SYNC_OK__");
    static inline const QString installSentinel = QStringLiteral("__ORVANE_PLUGIN_INSTALL_OK__");
    static inline const QString uninstallSentinel = QStringLiteral("__ORVANE_PLUGIN_UNINSTALL_OK__");
    static inline const QString colourFilter = QStringLiteral(" | sed 's/\\x1b\\[[0-9;]*m//g'");

    explicit PluginListViewModel(CoreCommandOperations operations, QObject *parent = nullptr);

    const QList<PluginInfo> &plugins() const { return m_plugins; }
    const QList<PluginCatalogItem> &pluginCatalog() const { return m_pluginCatalog; }
    bool isLoadingPlugins() const { return m_runningListings > 0; }
    bool isLoadingPluginCatalog() const { return m_isLoadingPluginCatalog; }
    const std::optional<QString> &installingCatalogPluginName() const { return m_installingCatalogPluginName; }
    QString installingCatalogPluginNameText() const { return m_installingCatalogPluginName.value_or(QString()); }
    const std::optional<QString> &pluginCatalogError() const { return m_pluginCatalogError; }
    QString pluginCatalogErrorText() const { return m_pluginCatalogError.value_or(QString()); }
    bool isPerformingAction() const { return m_runningActions > 0; }
    bool hasLoadedPluginCatalog() const { return m_hasLoadedPluginCatalog; }

    // Listings may overlap: the flag stays up until the last ends, and one
    // that ends after a newer one has published is dropped.
    QCoro::Task<> loadPlugins();
    // Seeds (unless forced), syncs when forced or when there is no catalog,
    // reads the catalog, then lists the installed plugins.
    QCoro::Task<> loadPluginMarket(bool forceSync);
    QCoro::Task<> installCatalogPlugin(PluginCatalogItem item);
    // A package name, file or folder as the user gave it.
    QCoro::Task<bool> installPluginAndReturnSuccess(QString spec, bool link);
    QCoro::Task<> installWeixinPlugin();
    QCoro::Task<> enablePlugin(PluginInfo plugin);
    QCoro::Task<> disablePlugin(PluginInfo plugin);
    QCoro::Task<> updatePlugin(PluginInfo plugin);
    QCoro::Task<> updateAllPlugins();
    // Only global plugins; afterwards their leftover folder goes too.
    QCoro::Task<> uninstallPlugin(PluginInfo plugin);

    Q_INVOKABLE void startLoadPluginMarket(bool forceSync);
    Q_INVOKABLE void startUpdateAllPlugins();

Q_SIGNALS:
    void pluginsChanged();
    void pluginCatalogChanged();
    void isLoadingPluginsChanged();
    void isLoadingPluginCatalogChanged();
    void installingCatalogPluginNameChanged();
    void pluginCatalogErrorChanged();
    void isPerformingActionChanged();

private:
    enum class SingleAction { Enable, Disable, Update };

    QCoro::Task<> runSingleAction(SingleAction action, PluginInfo plugin);
    QCoro::Task<> reloadThenReport(bool succeeded, QString message);
    QString installedDisplayName(const PluginInfo &plugin) const;
    // The leftover folder's removal error, none when nothing is left behind.
    std::optional<QString> removeLeftover(const PluginInfo &plugin) const;

    void beginAction();
    void endAction();
    void setLoadingPluginCatalog(bool loading);
    void setPluginCatalogError(const std::optional<QString> &error);
    void setInstallingCatalogPluginName(const std::optional<QString> &name);
    void setPluginCatalog(const QList<PluginCatalogItem> &catalog);

    CatalogCommands m_commands;
    QList<PluginInfo> m_plugins;
    QList<PluginCatalogItem> m_pluginCatalog;
    int m_runningListings = 0;
    quint64 m_lastStartedListing = 0;
    quint64 m_lastPublishedListing = 0;
    bool m_isLoadingPluginCatalog = false;
    std::optional<QString> m_installingCatalogPluginName;
    std::optional<QString> m_pluginCatalogError;
    int m_runningActions = 0;
    bool m_hasLoadedPluginCatalog = false;
};
