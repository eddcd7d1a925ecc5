import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Features.Skills
import Zorvath.Localization

// The skills page: the header, the search and its actions, the mode picker
// and the current mode's section, built row by row as it scrolls into view.
// Each showing loads the catalog and the installed skills; a skill's card and
// the repository install card open over the page.
Rectangle {
    id: root

    required property SkillsPageViewModel page

    readonly property SkillsViewModel model: root.page.model
    // The padded column, at most 760 wide, centred in the page.
    readonly property real columnWidth: Math.max(0, Math.min(root.width - 2 * 24, 760))
    readonly property real columnX: (root.width - root.columnWidth) / 2

    objectName: "skillsTabView"
    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.page.pageShown()

    // qmllint disable unqualified
    // The list's header, footer and rows read this page's inputs.
    ListView {
        id: list
        objectName: "skillList"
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

                SkillsPageHeader {
                    width: parent.width
                    installedCountText: root.page.installedCountText
                }
                Row {
                    width: parent.width
                    spacing: 10

                    UnifiedSearchField {
                        id: search
                        objectName: "skillSearchField"
                        width: parent.width - actions.width - parent.spacing
                        height: 34
                        cornerRadius: 8
                        placeholder: I18n.t("skills.search.placeholder")
                        Component.onCompleted: search.text = root.page.searchText
                        onTextChanged: root.page.searchText = search.text
                    }
                    Row {
                        id: actions
                        anchors.verticalCenter: search.verticalCenter
                        spacing: 10

                        ToolbarIconButton {
                            objectName: "installFromRepositoryButton"
                            symbol: "plus"
                            help: I18n.t("skills.help.installFromRepository")
                            onClicked: root.page.openManualInstallSheet()
                        }
                        ToolbarIconButton {
                            objectName: "refreshButton"
                            symbol: "arrow.clockwise"
                            placeholderText: root.model.isLoadingSkillCatalog ? "..." : ""
                            help: I18n.t("skills.help.refresh")
                            enabled: !root.model.isLoadingSkillCatalog
                            onClicked: root.page.refresh()
                        }
                    }
                }
                SkillModePicker {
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
                visible: root.page.contentState !== SkillContentState.List
                sourceComponent: root.page.contentState === SkillContentState.Loading ? loadingState
                                 : root.page.contentState === SkillContentState.Empty ? emptyState : null
            }
        }

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: SkillContentRow.SectionHeader
                delegate: Item {
                    id: headerRow
                    required property string title
                    required property int count
                    width: list.width
                    height: sectionHeader.height + 10

                    SkillSectionHeader {
                        id: sectionHeader
                        x: root.columnX
                        title: headerRow.title
                        count: headerRow.count
                    }
                }
            }
            DelegateChoice {
                roleValue: SkillContentRow.CatalogSkill
                delegate: Item {
                    id: catalogRow
                    required property string rowKey
                    required property string displayName
                    required property string rowDescription
                    required property string iconSource
                    required property int control
                    required property bool isInstalling
                    required property bool showsDivider
                    width: list.width
                    height: catalogRowView.implicitHeight + (catalogRow.showsDivider ? 1 : 0)

                    CatalogSkillListRow {
                        id: catalogRowView
                        x: root.columnX
                        width: root.columnWidth
                        displayName: catalogRow.displayName
                        rowDescription: catalogRow.rowDescription
                        iconSource: catalogRow.iconSource
                        control: catalogRow.control
                        isInstalling: catalogRow.isInstalling
                        onOpened: root.page.presentSkillDetail(catalogRow.rowKey)
                        onInstallRequested: root.page.installCatalogSkill(catalogRow.rowKey)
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
                roleValue: SkillContentRow.InstalledSkill
                delegate: Item {
                    id: installedRow
                    required property string rowKey
                    required property string displayName
                    required property string rowDescription
                    required property string iconSource
                    required property int control
                    required property bool showsDivider
                    width: list.width
                    height: installedRowView.implicitHeight + (installedRow.showsDivider ? 1 : 0)

                    InstalledSkillListRow {
                        id: installedRowView
                        x: root.columnX
                        width: root.columnWidth
                        displayName: installedRow.displayName
                        rowDescription: installedRow.rowDescription
                        iconSource: installedRow.iconSource
                        control: installedRow.control
                        onOpened: root.page.presentSkillDetail(installedRow.rowKey)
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
        SkillLoadingStateView {
            text: root.page.contentStateText
        }
    }
    Component {
        id: emptyState
        EmptySkillStateView {
            systemImage: root.page.contentStateSymbol
            title: root.page.contentStateText
            detail: root.page.contentStateDetail
        }
    }

    // qmllint enable unqualified

    ManualSkillInstallOverlay {
        anchors.fill: parent
        page: root.page
    }
    SkillDetailOverlay {
        anchors.fill: parent
        page: root.page
    }
}
