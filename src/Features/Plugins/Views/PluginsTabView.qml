import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Features.Plugins
import Zorvath.Localization

// The plugins page: the header, the search and its actions, the mode picker
// and the current mode's list, built row by row as it scrolls into view.
// Each showing loads the catalog and the installed plugins; a plugin's detail
// and the install sheet open over the page.
Rectangle {
    id: root

    required property PluginsPageViewModel page

    readonly property PluginListViewModel model: root.page.model
    // The padded column, at most 760 wide, centred in the page.
    readonly property real columnWidth: Math.max(0, Math.min(root.width - 2 * Units.spacingXL, 760))
    readonly property real columnX: (root.width - root.columnWidth) / 2

    objectName: "pluginsTabView"
    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.page.pageShown()

    // qmllint disable unqualified
    // The list's header, footer and rows read this page's inputs.
    ListView {
        id: list
        objectName: "pluginList"
        anchors.fill: parent
        topMargin: 34
        bottomMargin: 44
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.page.content
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            height: top.implicitHeight + Units.spacingL

            Column {
                id: top
                x: root.columnX
                width: root.columnWidth
                spacing: Units.spacingL

                PluginsPageHeader {
                    width: parent.width
                    installedCountText: root.page.showsInstalledCount ? root.page.installedCountText : ""
                }
                Row {
                    width: parent.width
                    spacing: 10

                    UnifiedSearchField {
                        id: search
                        objectName: "pluginSearchField"
                        width: parent.width - actions.width - parent.spacing
                        height: 34
                        cornerRadius: Units.radiusM
                        placeholder: I18n.t("plugins.search.placeholder")
                        Component.onCompleted: search.text = root.page.searchText
                        onTextChanged: root.page.searchText = search.text
                    }
                    Row {
                        id: actions
                        anchors.verticalCenter: search.verticalCenter
                        spacing: 10

                        ToolbarIconButton {
                            objectName: "updateAllButton"
                            visible: root.page.hasGlobalPlugins
                            symbol: "arrow.triangle.2.circlepath"
                            help: I18n.t("plugins.help.updateInstalled")
                            enabled: !root.model.isLoadingPlugins && !root.model.isPerformingAction
                            onClicked: root.page.updateAllPlugins()
                        }
                        ToolbarIconButton {
                            objectName: "installCustomButton"
                            symbol: "plus"
                            help: I18n.t("plugins.help.installCustom")
                            enabled: !root.model.isPerformingAction
                            onClicked: root.page.showInstallSheet = true
                        }
                        ToolbarIconButton {
                            objectName: "refreshButton"
                            symbol: "arrow.clockwise"
                            placeholderText: root.model.isLoadingPluginCatalog ? "..." : ""
                            help: I18n.t("plugins.help.refresh")
                            enabled: !root.model.isLoadingPluginCatalog && !root.model.isLoadingPlugins
                            onClicked: root.page.refresh()
                        }
                    }
                }
                PluginModePicker {
                    displayMode: root.page.displayMode
                    onModePicked: mode => root.page.displayMode = mode
                }
            }
        }

        footer: Item {
            width: list.width
            height: stateView.visible ? stateView.implicitHeight : 0

            Loader {
                id: stateView
                x: root.columnX
                width: root.columnWidth
                visible: root.page.contentState !== PluginContentState.List
                sourceComponent: root.page.contentState === PluginContentState.Loading ? loadingState
                                 : root.page.contentState === PluginContentState.Empty ? emptyState : null
            }
        }

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: PluginContentRow.SectionHeader
                delegate: Item {
                    id: headerRow
                    required property string title
                    required property int count
                    required property bool isFirstGroup
                    width: list.width
                    height: (headerRow.isFirstGroup ? 0 : 26) + sectionHeader.height + 10

                    PluginSectionHeader {
                        id: sectionHeader
                        x: root.columnX
                        y: headerRow.isFirstGroup ? 0 : 26
                        title: headerRow.title
                        count: headerRow.count
                    }
                }
            }
            DelegateChoice {
                roleValue: PluginContentRow.CatalogPlugin
                delegate: Item {
                    id: catalogRow
                    required property string rowKey
                    required property string displayName
                    required property string rowDescription
                    required property string systemIconName
                    required property string iconSource
                    required property int control
                    required property bool isInstalling
                    required property bool showsDivider
                    width: list.width
                    height: catalogRowView.implicitHeight + (catalogRow.showsDivider ? 1 : 0)

                    CatalogPluginListRow {
                        id: catalogRowView
                        x: root.columnX
                        width: root.columnWidth
                        displayName: catalogRow.displayName
                        rowDescription: catalogRow.rowDescription
                        systemIconName: catalogRow.systemIconName
                        iconSource: catalogRow.iconSource
                        control: catalogRow.control
                        isInstalling: catalogRow.isInstalling
                        onOpened: root.page.presentPluginDetail(catalogRow.rowKey)
                        onInstallRequested: root.page.installCatalogPlugin(catalogRow.rowKey)
                    }
                    ListRowDivider {
                        visible: catalogRow.showsDivider
                        x: root.columnX + 56
                        y: catalogRowView.height
                        width: root.columnWidth - 56
                    }
                }
            }
            DelegateChoice {
                roleValue: PluginContentRow.InstalledPlugin
                delegate: Item {
                    id: installedRow
                    required property string rowKey
                    required property string displayName
                    required property string rowDescription
                    required property string systemIconName
                    required property string iconSource
                    required property int control
                    required property bool showsDivider
                    width: list.width
                    height: installedRowView.implicitHeight + (installedRow.showsDivider ? 1 : 0)

                    InstalledPluginListRow {
                        id: installedRowView
                        x: root.columnX
                        width: root.columnWidth
                        displayName: installedRow.displayName
                        rowDescription: installedRow.rowDescription
                        systemIconName: installedRow.systemIconName
                        iconSource: installedRow.iconSource
                        control: installedRow.control
                        onOpened: root.page.presentPluginDetail(installedRow.rowKey)
                    }
                    ListRowDivider {
                        visible: installedRow.showsDivider
                        x: root.columnX + 56
                        y: installedRowView.height
                        width: root.columnWidth - 56
                    }
                }
            }
        }
    }

    Component {
        id: loadingState
        PluginLoadingStateView {
            text: root.page.contentStateText
        }
    }
    Component {
        id: emptyState
        EmptyPluginStateView {
            systemImage: root.page.contentStateSymbol
            title: root.page.contentStateText
            detail: root.page.contentStateDetail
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
