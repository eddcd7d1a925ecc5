pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Update
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Features.Dashboard
import Zorvath.Features.Settings
import Zorvath.Localization
import Zorvath.Pages

// The main window's leading column: the service badge, New chat, Search
// chats, the pages, the pinned chats and every agent with its chats. It
// draws DashboardSidebarState and asks DashboardSidebarActions for changes;
// hover, folding and pending confirmations live in SidebarViewState.
Rectangle {
    id: root

    // The create sheet's model, kept beside the agents page's.
    required property SubAgentsPageModel createAgentPage
    // The header's update control; without one the header shows the version only.
    property AppUpdater appUpdater: null

    // Made by the window's composition and kept past this view, so rows torn
    // down after it still read live objects.
    required property DashboardSidebarState sidebarState
    required property DashboardSidebarActions actions
    required property SidebarViewState viewState

    // A row a key pressed opened a page: the page takes the focus once shown.
    signal pageFocusRequested()

    implicitWidth: 260
    color: AppAppearance.windowBackgroundColor

    // The rows of the sidebar's list, which the arrow keys move between; the
    // buttons inside a row are left to Tab.
    function isListRow(item: Item): bool {
        const name = item.objectName
        return name === "rowHeader" || name === "agentSectionHeader" || name === "showMoreRow" || name === "newChatRow"
            || name === "searchChatsRow" || name.startsWith("navRow_") || name.startsWith("sessionRow_")
    }
    function isWithin(item: Item, ancestor: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor)
                return true
        }
        return false
    }
    // Up and Down: the focus moves to the row before or after the focused one
    // and stays on the first or last row at the ends.
    function focusNeighbourRow(list: Item, forward: bool) {
        let at = list.Window.activeFocusItem
        while (at) {
            at = at.nextItemInFocusChain(forward)
            if (!at || !isWithin(at, list))
                return
            if (isListRow(at)) {
                at.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }
    // Left on a chat or a folded group: the focus goes to the header of the group it is in.
    function focusGroupRow(list: Item) {
        const focused = list.Window.activeFocusItem
        let at = focused
        while (at) {
            at = at.nextItemInFocusChain(false)
            if (!at || !isWithin(at, list) || at === focused)
                return
            const isHeader = at.objectName === "rowHeader" || at.objectName === "agentSectionHeader"
            if (isHeader && at.parent && at.parent !== focused.parent && isWithin(focused, at.parent)) {
                at.forceActiveFocus(Qt.BacktabFocusReason)
                return
            }
        }
    }
    Connections {
        target: root.actions
        function onRenameRequested(sessionId: string, title: string) { renameOverlay.begin(sessionId, title) }
        function onGlobalSessionSearchRequested() { searchOverlay.open() }
        function onCreateAgentRequested() { createAgentSheet.open() }
        function onExportRequested(sessionId: string, proposedFileName: string) { exportDialog.ask(sessionId, proposedFileName) }
        function onProjectFolderRequested(agentId: string) { projectFolderDialog.ask(agentId) }
    }

    // The current agent's chat list opens by itself on the chat page.
    readonly property string followedAgentId: root.sidebarState.selectedAgentId
    onFollowedAgentIdChanged: {
        if (root.sidebarState.selectedTab === DashboardTab.Chat && followedAgentId.length > 0)
            root.viewState.setAgentExpanded(followedAgentId, true)
    }
    Component.onCompleted: {
        root.viewState.reset()
        if (followedAgentId.length > 0)
            root.viewState.setAgentExpanded(followedAgentId, true)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "sidebarHeader"
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            Layout.topMargin: Units.spacingM
            Layout.bottomMargin: Units.spacingS
            spacing: Units.spacingS

            Text {
                text: "Zorvath"
                font.pixelSize: Units.fontBodyLarge
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
            }
            Text {
                objectName: "currentVersionText"
                readonly property string version: root.appUpdater ? root.appUpdater.currentVersion
                                                                  : Qt.application.version
                visible: version.length > 0
                text: "v" + version
                font.pixelSize: Units.iconXS
                color: AppAppearance.secondaryLabelColor

                UnifiedTooltipAnchor {
                    anchors.fill: parent
                    title: I18n.format("app.update.currentVersion", undefined, [parent.version])
                }
            }
            SidebarUpdateButton {
                objectName: "updateButton"
                updater: root.appUpdater
                isDark: AppAppearance.isDark
                onAboutToAct: root.viewState.clearSessionRowState()
            }
            Item { Layout.fillWidth: true }
        }

        SmoothScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: mainList
                width: scroller.width
                spacing: Units.spacingXS

                ServiceStatusBadge {
                    Layout.fillWidth: true
                    Layout.leftMargin: Units.spacingM
                    Layout.rightMargin: Units.spacingM
                    Layout.topMargin: Units.spacingS + Units.spacingXXS
                    Layout.bottomMargin: Units.spacingS
                    status: root.sidebarState.serviceStatus
                    version: root.sidebarState.serviceVersion
                    failureReason: root.sidebarState.serviceFailureReason
                }

                ColumnLayout {
                    id: rowList
                    objectName: "sidebarRowList"
                    Layout.fillWidth: true
                    Layout.leftMargin: Units.spacingM
                    Layout.rightMargin: Units.spacingM
                    spacing: Units.spacingXS

                    // The rows leave the arrows they do not use to the list:
                    // Up and Down move between rows, Left goes to the group.
                    Keys.onUpPressed: root.focusNeighbourRow(rowList, false)
                    Keys.onDownPressed: root.focusNeighbourRow(rowList, true)
                    Keys.onLeftPressed: root.focusGroupRow(rowList)

                    SidebarRowButton {
                        objectName: "newChatRow"
                        title: qsTr("New chat")
                        symbol: "plus.circle"
                        isSelected: root.sidebarState.selectedTab === DashboardTab.Chat
                                    && !root.sidebarState.hasSelectedSession(root.sidebarState.selectedAgentId)
                                    && root.sidebarState.revision >= 0
                        // A new chat is for typing: the composer takes the focus.
                        onClicked: {
                            root.viewState.clearSessionRowState()
                            root.actions.createNewSession()
                            root.actions.selectTab(DashboardTab.Chat)
                            root.pageFocusRequested()
                        }
                    }
                    SidebarRowButton {
                        objectName: "searchChatsRow"
                        title: qsTr("Search chats")
                        symbol: "magnifyingglass"
                        onClicked: {
                            root.viewState.clearSessionRowState()
                            root.actions.openGlobalSessionSearch()
                        }
                        UnifiedTooltipAnchor {
                            anchors.fill: parent
                            title: I18n.t("dashboard.tooltip.searchChats", "Search chats")
                        }
                    }
                    Repeater {
                        model: [DashboardTab.Skills, DashboardTab.Plugins, DashboardTab.TasksLogs, DashboardTab.Market]
                        delegate: SidebarRowButton {
                            id: navRow
                            required property int modelData
                            objectName: "navRow_" + modelData
                            // These rows are titled by the page's raw value, translated.
                            title: qsTranslate("SidebarView", pageFacts.rawValue)
                            symbol: pageFacts.icon
                            isSelected: root.sidebarState.selectedTab === modelData
                            onClicked: {
                                root.viewState.clearSessionRowState()
                                root.actions.selectTab(modelData)
                                if (navRow.activeFocus)
                                    root.pageFocusRequested()
                            }

                            DashboardPageFacts {
                                id: pageFacts
                                tab: navRow.modelData
                            }
                        }
                    }

                    // Made from its file while a chat is pinned: with none, the
                    // sidebar builds no group and reads no chats for it.
                    FileLoader {
                        Layout.fillWidth: true
                        Layout.topMargin: Units.spacingXS + Units.spacingXXS
                        file: Qt.resolvedUrl("SidebarPinnedGroup.qml")
                        isWanted: root.sidebarState.hasPinnedSessions
                        visible: isWanted
                        initialProperties: ({ viewState: root.viewState })
                    }

                    SidebarAgentSection {
                        Layout.fillWidth: true
                        sidebar: root.viewState
                    }
                }

                Item { implicitHeight: Units.spacingM }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }

        SettingsShortcutPanelButton {
            objectName: "settingsRow"
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingM
            Layout.rightMargin: Units.spacingM
            Layout.topMargin: Units.spacingS + Units.spacingXXS
            Layout.bottomMargin: Units.spacingS + Units.spacingXXS
            shortcutState: root.sidebarState.settingsShortcut
            isActive: root.sidebarState.selectedTab === DashboardTab.Config
            // The settings page keeps the row in its selected colour, panel or not.
            highlightedColor: isActive ? Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.15 : 0.085)
                                       : Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.10 : 0.058)
            plainColor: isActive ? highlightedColor : "transparent"
            onBeforeToggle: root.viewState.clearSessionRowState()
            onLoadShortcutData: root.actions.loadSettingsShortcutData()
            onOpenSettingsSection: section => root.actions.openSettingsSection(section)
        }
    }

    // The dialogs, cards and the sheet below are made from their files the
    // first time they are asked for, then kept; the window builds none of
    // them before its first frame.
    FileLoader {
        file: Qt.resolvedUrl("SidebarRemoveAgentDialog.qml")
        isWanted: root.viewState.deleteAgentConfirmId.length > 0
        keepsItem: true
        initialProperties: ({ sidebar: root.viewState })
    }
    FileLoader {
        file: Qt.resolvedUrl("SidebarRemoveProjectDialog.qml")
        isWanted: root.viewState.removeProjectId.length > 0
        keepsItem: true
        initialProperties: ({ sidebar: root.viewState })
    }

    // The rows' context menus, one of each kind for the whole sidebar, made
    // at the first right click on such a row.
    FileLoader {
        id: sessionMenu
        file: Qt.resolvedUrl("SidebarSessionMenu.qml")
        keepsItem: true
        initialProperties: ({ sidebar: root.viewState })
    }
    FileLoader {
        id: agentMenu
        file: Qt.resolvedUrl("SidebarAgentMenu.qml")
        keepsItem: true
        initialProperties: ({ sidebar: root.viewState })
    }
    FileLoader {
        id: projectFolderMenu
        file: Qt.resolvedUrl("SidebarProjectFolderMenu.qml")
        keepsItem: true
    }
    Connections {
        target: root.viewState
        function onSessionMenuRequested(sessionId: string, title: string, isPinned: bool, isArchived: bool) {
            sessionMenu.isWanted = true
            const menu = sessionMenu.item as SidebarSessionMenu
            menu.show(sessionId, title, isPinned, isArchived)
        }
        function onAgentMenuRequested(agentId: string, isRemovable: bool) {
            agentMenu.isWanted = true
            const menu = agentMenu.item as SidebarAgentMenu
            menu.show(agentId, isRemovable)
        }
        function onProjectMenuRequested(row: Item) {
            projectFolderMenu.isWanted = true
            const menu = projectFolderMenu.item as SidebarProjectFolderMenu
            menu.show(row as AgentProjectFolderRow)
        }
    }

    FileLoader {
        id: renameOverlay
        parent: root.Window.contentItem
        anchors.fill: parent
        z: 1000
        // Reparented into the window, the card follows its own flag only.
        visible: renameOverlay.item !== null && (renameOverlay.item as SessionRenameOverlay).isPresented
        file: Qt.resolvedUrl("SessionRenameOverlay.qml")
        keepsItem: true
        initialProperties: ({ isDark: Qt.binding(() => AppAppearance.isDark) })

        function begin(sessionId, title) {
            renameOverlay.isWanted = true
            const made = renameOverlay.item as SessionRenameOverlay
            made.begin(sessionId, title)
        }
    }
    Connections {
        target: renameOverlay.item as SessionRenameOverlay
        function onSaveRequested(sessionId: string, title: string) { root.actions.renameSession(sessionId, title) }
    }

    FileLoader {
        id: createAgentSheet
        file: "qrc:/qt/qml/Zorvath/Features/Agents/SubAgents/CreateAgentSheet.qml"
        keepsItem: true
        initialProperties: ({ page: root.createAgentPage, isWindowCard: true })

        function open() {
            createAgentSheet.isWanted = true
            const made = createAgentSheet.item as CreateAgentSheet
            made.open()
        }
    }
    Connections {
        target: createAgentSheet.item as CreateAgentSheet
        function onCreatedWithId(agentId: string) { root.actions.selectCreatedAgent(agentId) }
    }

    FileLoader {
        id: searchOverlay
        parent: root.Window.contentItem
        anchors.fill: parent
        z: 1000
        // Reparented into the window, the card follows its own flag only.
        visible: searchOverlay.item !== null && (searchOverlay.item as GlobalSessionSearchOverlay).isPresented
        file: Qt.resolvedUrl("GlobalSessionSearchOverlay.qml")
        keepsItem: true
        initialProperties: ({
            objectName: "globalSessionSearchOverlay",
            isDark: Qt.binding(() => AppAppearance.isDark),
            sidebarState: root.sidebarState
        })

        function open() {
            searchOverlay.isWanted = true
            const made = searchOverlay.item as GlobalSessionSearchOverlay
            made.open()
        }
    }
    Connections {
        target: searchOverlay.item as GlobalSessionSearchOverlay
        function onChosen(sessionId: string) { root.actions.switchSessionGlobally(sessionId) }
    }

    // Each dialog is made from its file when asked for, so the window loads
    // no dialog module before it is drawn.
    FileDialogOpener {
        id: exportDialog
        objectName: "exportDialog"

        function ask(chatId, proposedFileName) {
            exportDialog.open(Qt.resolvedUrl("SidebarExportDialog.qml"),
                              { actions: root.actions, sessionId: chatId, proposedFileName: proposedFileName })
        }
    }

    FileDialogOpener {
        id: projectFolderDialog
        objectName: "projectFolderDialog"

        function ask(forAgentId) {
            projectFolderDialog.open(Qt.resolvedUrl("SidebarProjectFolderDialog.qml"),
                                     { actions: root.actions, agentId: forAgentId })
        }
    }
}
