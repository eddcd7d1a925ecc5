import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.CatalogKit
import Zorvath.Features.Skills
import Zorvath.Localization

// The skills page: the catalog page with installing from a repository beside
// the search. A skill's card and the repository install card open over the page.
CatalogTabView {
    id: root

    required property SkillsPageViewModel page

    readonly property SkillsViewModel model: root.page.model

    objectName: "skillsTabView"
    catalogPage: root.page
    kindStyle: CatalogKindStyle {
        kindName: "skill"
        defaultSymbol: "wand.and.sparkles"
        symbolScale: 0.58
        sectionTitleSize: Units.fontHeadline
        sectionTitleColor: AppAppearance.labelColor
        sectionCountPadding: 14
        sectionCountIsPill: false
        sectionCountSize: Units.fontCaption
        sectionCountWeight: Font.Normal
        stateMargin: 56
        loadingShowsSpinner: false
        loadingTextSize: Units.fontBodyLarge
        emptySpacing: 10
        emptyTitleSize: Units.fontHeadline
        emptyDetailIsSelectable: true
    }
    title: I18n.t("skills.title")
    subtitle: I18n.t("skills.subtitle")
    searchPlaceholder: I18n.t("skills.search.placeholder")
    toolbarButtons: [
        ToolbarIconButton {
            objectName: "installFromRepositoryButton"
            symbol: "plus"
            help: I18n.t("skills.help.installFromRepository")
            onClicked: root.page.openManualInstallSheet()
        }
    ]
    refreshHelp: I18n.t("skills.help.refresh")
    isRefreshing: root.model.isLoadingSkillCatalog
    canRefresh: !root.model.isLoadingSkillCatalog
    // qmllint disable unqualified
    // The row delegates read this page's inputs.
    // A catalog skill: its status mark once installed, else the install button.
    catalogRowDelegate: Component {
        CatalogListRow {
            id: catalogRow
            tab: root
            rowName: "catalogSkillListRow"

            InstalledStatusMark {
                visible: catalogRow.control !== SkillContentRow.Install
                isReady: catalogRow.control === SkillContentRow.ReadyMark
            }
            SkillInstallControl {
                visible: catalogRow.control === SkillContentRow.Install
                isInstalling: catalogRow.isInstalling
                rowHovered: catalogRow.hovered
                onClicked: root.page.installCatalogItem(catalogRow.rowKey)
            }
        }
    }
    // An installed skill with its ready or missing mark; removal is on its card.
    installedRowDelegate: Component {
        CatalogListRow {
            id: installedRow
            tab: root
            rowName: "installedSkillListRow"

            InstalledStatusMark {
                isReady: installedRow.control === SkillContentRow.ReadyMark
            }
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
