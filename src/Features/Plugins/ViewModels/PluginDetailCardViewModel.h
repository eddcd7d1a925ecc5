#pragma once

#include "Features/CatalogKit/ViewModels/CatalogDetailCardViewModel.h"
#include "Features/Plugins/Models/PluginDetailPresentationItem.h"
#include "Features/Plugins/Models/PluginInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PluginListViewModel;

// The open plugin detail card: the item it was opened with and, refreshed on
// every pass of the page, the plugin's current installed record and the
// list's running work. Its actions go to the page's plugin list.
class PluginDetailCardViewModel : public CatalogDetailCardViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PluginsPageViewModel")
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)
    // Only global plugins can be updated and uninstalled.
    Q_PROPERTY(bool isGlobal READ isGlobal NOTIFY changed)
    Q_PROPERTY(bool isInstallable READ isInstallable NOTIFY changed)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY changed)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY changed)
    // The backdrop closes the card only while nothing runs.
    Q_PROPERTY(bool canDismissByBackdrop READ canDismissByBackdrop NOTIFY changed)
    Q_PROPERTY(QString uninstallMessage READ uninstallMessage NOTIFY changed)

public:
    explicit PluginDetailCardViewModel(QObject *parent = nullptr);

    // What the page's latest pass found; no item closes the card.
    void show(const std::optional<PluginDetailPresentationItem> &item, const std::optional<PluginInfo> &installedPlugin,
              PluginListViewModel *model);

    // Leading headings and blank lines left out; the summary when nothing is left.
    QString documentation() const override;
    bool isEnabled() const { return m_installedPlugin && m_installedPlugin->enabled; }
    bool isGlobal() const { return m_installedPlugin && m_installedPlugin->origin == PluginOrigin::Global; }
    bool isInstallable() const;
    bool isInstalling() const;
    bool isPerformingAction() const;
    bool canDismissByBackdrop() const;
    QString uninstallMessage() const;

    Q_INVOKABLE void install();
    Q_INVOKABLE void enable();
    Q_INVOKABLE void disable();
    Q_INVOKABLE void update();
    // The card asks first; this runs the uninstall.
    Q_INVOKABLE void uninstall();

private:
    // Whether it is loaded, and the catalog item's version.
    QStringList kindChips() const override;

    std::optional<PluginDetailPresentationItem> m_item;
    std::optional<PluginInfo> m_installedPlugin;
    QPointer<PluginListViewModel> m_model;
};
