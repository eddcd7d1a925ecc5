import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.CatalogKit
import Zorvath.Features.Plugins
import Zorvath.Localization

// The plugins page: the catalog page with updating all global plugins and
// installing a custom one beside the search. A plugin's detail and the
// install sheet open over the page.
CatalogTabView {
    id: root

    required property PluginsPageViewModel page

    readonly property PluginListViewModel model: root.page.model

    objectName: "pluginsTabView"
    catalogPage: root.page
    kindStyle: CatalogKindStyle {
        kindName: "plugin"
    }
    title: I18n.t("plugins.title")
    subtitle: I18n.t("plugins.subtitle")
    searchPlaceholder: I18n.t("plugins.search.placeholder")
    toolbarButtons: [
        ToolbarIconButton {
            objectName: "updateAllButton"
            visible: root.page.hasGlobalPlugins
            symbol: "arrow.triangle.2.circlepath"
            help: I18n.t("plugins.help.updateInstalled")
            enabled: !root.model.isLoadingPlugins && !root.model.isPerformingAction
            onClicked: root.page.updateAllPlugins()
        },
        ToolbarIconButton {
            objectName: "installCustomButton"
            symbol: "plus"
            help: I18n.t("plugins.help.installCustom")
            enabled: !root.model.isPerformingAction
            onClicked: root.page.showInstallSheet = true
        }
    ]
    refreshHelp: I18n.t("plugins.help.refresh")
    isRefreshing: root.model.isLoadingPluginCatalog
    canRefresh: !root.model.isLoadingPluginCatalog && !root.model.isLoadingPlugins
    // qmllint disable unqualified
    // The row delegates read this page's inputs.
    // A catalog plugin: its status mark once installed, else the install
    // control, else a warning that the core cannot install it.
    catalogRowDelegate: Component {
        CatalogListRow {
            id: catalogRow
            tab: root
            rowName: "catalogPluginListRow"

            PluginStatusMark {
                visible: catalogRow.control === PluginContentRow.LoadedMark
                         || catalogRow.control === PluginContentRow.DisabledMark
                isEnabled: catalogRow.control === PluginContentRow.LoadedMark
            }
            PluginInstallControl {
                visible: catalogRow.control === PluginContentRow.Install
                isInstalling: catalogRow.isInstalling
                rowHovered: catalogRow.hovered
                onClicked: root.page.installCatalogItem(catalogRow.rowKey)
            }
            PluginUnavailableMark {
                visible: catalogRow.control === PluginContentRow.Unavailable
            }
        }
    }
    // An installed plugin with whether it is loaded.
    installedRowDelegate: Component {
        CatalogListRow {
            id: installedRow
            tab: root
            rowName: "installedPluginListRow"

            PluginStatusMark {
                isEnabled: installedRow.control === PluginContentRow.LoadedMark
            }
        }
    }
    // qmllint enable unqualified

    PluginDetailOverlay {
        anchors.fill: parent
        page: root.page
    }
    InstallPluginSheet {
        anchors.fill: parent
        page: root.page
    }
}
