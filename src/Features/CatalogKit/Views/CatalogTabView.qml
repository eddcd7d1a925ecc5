import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Features.CatalogKit

// A catalog page: the header, the search and the kind's actions, the mode
// picker and the current mode's list, built row by row as it scrolls into
// view. The kind gives its row delegates (CatalogListRow with its trailing
// controls) and lays its cards over the page as children. The page is told
// when its view shows and when it goes.
Rectangle {
    id: root

    required property CatalogPageViewModel catalogPage
    required property CatalogKindStyle kindStyle
    required property string title
    required property string subtitle
    required property string searchPlaceholder
    // The kind's buttons beside the search field, before the refresh button.
    property list<Item> toolbarButtons
    required property string refreshHelp
    // The catalog syncs or loads: the refresh button shows it.
    required property bool isRefreshing
    required property bool canRefresh
    required property Component catalogRowDelegate
    required property Component installedRowDelegate

    // The padded column of the page grid, centred in the page.
    readonly property real columnWidth: Math.max(0, Math.min(root.width - 2 * Units.spacingXL, Units.pageColumnMaxWidth))
    readonly property real columnX: (root.width - root.columnWidth) / 2

    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.catalogPage.pageShown(root)

    // qmllint disable unqualified
    // The list's header, footer and rows read this page's inputs.
    ListView {
        id: list
        objectName: root.kindStyle.kindName + "List"
        anchors.fill: parent
        topMargin: Units.pageInsetTop
        bottomMargin: Units.pageInsetBottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.catalogPage.content
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            height: top.implicitHeight + Units.spacingL

            Column {
                id: top
                x: root.columnX
                width: root.columnWidth
                spacing: Units.spacingL

                CatalogPageHeader {
                    width: parent.width
                    title: root.title
                    subtitle: root.subtitle
                    installedCountText: root.catalogPage.installedCountText
                }
                Row {
                    width: parent.width
                    spacing: 10

                    UnifiedSearchField {
                        id: search
                        objectName: root.kindStyle.kindName + "SearchField"
                        width: parent.width - actions.width - parent.spacing
                        height: 34
                        cornerRadius: Units.radiusM
                        placeholder: root.searchPlaceholder
                        Component.onCompleted: search.text = root.catalogPage.searchText
                        onTextChanged: root.catalogPage.searchText = search.text
                    }
                    Row {
                        id: actions
                        anchors.verticalCenter: search.verticalCenter
                        spacing: 10

                        Row {
                            spacing: 10
                            children: root.toolbarButtons
                        }
                        ToolbarIconButton {
                            objectName: "refreshButton"
                            symbol: "arrow.clockwise"
                            placeholderText: root.isRefreshing ? "..." : ""
                            help: root.refreshHelp
                            enabled: root.canRefresh
                            onClicked: root.catalogPage.refresh()
                        }
                    }
                }
                CatalogModePicker {
                    objectName: root.kindStyle.kindName + "ModePicker"
                    displayMode: root.catalogPage.displayMode
                    onModePicked: mode => root.catalogPage.displayMode = mode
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
                visible: root.catalogPage.contentState !== CatalogContentState.List
                sourceComponent: root.catalogPage.contentState === CatalogContentState.Loading ? loadingState
                                 : root.catalogPage.contentState === CatalogContentState.Empty ? emptyState : null
            }
        }

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: CatalogContentRow.SectionHeader
                delegate: Item {
                    id: headerRow
                    required property string title
                    required property int count
                    required property bool isFirstGroup
                    width: list.width
                    height: (headerRow.isFirstGroup ? 0 : 26) + sectionHeader.height + 10

                    CatalogSectionHeader {
                        id: sectionHeader
                        x: root.columnX
                        y: headerRow.isFirstGroup ? 0 : 26
                        kindStyle: root.kindStyle
                        title: headerRow.title
                        count: headerRow.count
                    }
                }
            }
            DelegateChoice {
                roleValue: CatalogContentRow.CatalogItem
                delegate: root.catalogRowDelegate
            }
            DelegateChoice {
                roleValue: CatalogContentRow.InstalledItem
                delegate: root.installedRowDelegate
            }
        }
    }

    Component {
        id: loadingState
        CatalogLoadingStateView {
            kindStyle: root.kindStyle
            text: root.catalogPage.contentStateText
        }
    }
    Component {
        id: emptyState
        CatalogEmptyStateView {
            kindStyle: root.kindStyle
            systemImage: root.catalogPage.contentStateSymbol
            title: root.catalogPage.contentStateText
            detail: root.catalogPage.contentStateDetail
        }
    }
    // qmllint enable unqualified
}
