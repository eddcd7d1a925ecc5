import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Features.Chat
import Zorvath.Features.Dashboard
import Zorvath.Features.Markdown
import Zorvath.Pages

// The page area: one page at a time, the collaboration region at its leading
// edge. The chat page is always built and only hidden under other pages, so
// its draft and scroll position survive a visit elsewhere; every other page
// is made when its tab opens and dropped when it closes.
RowLayout {
    id: root

    required property DashboardViewModel dashboard
    required property DashboardPages pages
    required property DashboardWindowState windowState
    // The selected agent's settings, for the panel at the chat's trailing edge and the configuration page.
    required property AgentSettingsEditor agentSettings
    property MarkdownWebContext markdownWebContext: null
    property AuthManager authManager: null
    // The page the Configuration tab shows; kept while the tab host lives.
    property int fallbackSettingsSection: SettingsPageSection.Profile

    readonly property bool chatPageShowing: root.windowState.chatPageShowing
    // The agent settings panel's slide, kept here rather than on its loader:
    // an object that declares members of its own is a type of its own to build.
    readonly property bool agentSettingsShown: root.chatPageShowing && root.dashboard.agentSettingsOpen
                                               && root.agentSettings.hasAgent
    readonly property real agentSettingsPanelWidth: agentSettingsPanel.item ? (agentSettingsPanel.item as Item).implicitWidth : 0
    property real agentSettingsPanelX: agentSettingsShown ? mainContent.width - agentSettingsPanelWidth : mainContent.width
    Behavior on agentSettingsPanelX { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }

    spacing: 0

    // Set by a key that opened a page: the page, once made, takes the focus.
    property bool pageFocusWanted: false
    property Item shownPage: null

    // Where a focus still counts as kept; the settings leave it on their loader.
    property Item focusArea: null

    // The page area is back from under the settings: a focus outside `area`
    // went with them and goes to the page.
    function refocusUnlessInside(area: Item) {
        root.focusArea = area
        pageFocus.restart()
    }
    function focusPageWhenShown() {
        root.pageFocusWanted = true
        pageFocus.restart()
    }
    // The focus is nowhere a key can act on: on no item, on one hidden or
    // disabled with the page it was in, or on a scope around this view.
    function isFocusLost(): bool {
        const focused = root.Window.activeFocusItem
        if (!focused || !focused.visible || !focused.enabled)
            return true
        if (root.focusArea && !root.contains(focused, root.focusArea))
            return true
        return root.contains(root, focused)
    }
    function contains(item: Item, ancestor: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor)
                return true
        }
        return false
    }
    // The chat's sensible item is its composer, any other page's its first control.
    function focusShownPage() {
        const asked = root.pageFocusWanted
        const area = root.focusArea
        const lost = root.isFocusLost()
        root.pageFocusWanted = false
        root.focusArea = null
        root.isPageFocusWaitingForShow = false
        if (!asked && !lost)
            return
        const reason = asked ? Qt.TabFocusReason : Qt.OtherFocusReason
        if (root.chatPageShowing) {
            chatView.visibleComposer?.requestFocus()
            return
        }
        if (!root.shownPage)
            return
        if (!root.visible) {
            // Still hidden under the settings as they fade out: the focus
            // chain skips hidden items, so ask again once the page shows.
            root.pageFocusWanted = asked
            root.focusArea = area
            root.isPageFocusWaitingForShow = true
            return
        }
        const first = root.shownPage.nextItemInFocusChain(true)
        if (first && root.contains(first, root.shownPage))
            first.forceActiveFocus(reason)
        else
            root.shownPage.forceActiveFocus(reason)
    }
    property bool isPageFocusWaitingForShow: false
    onVisibleChanged: {
        if (root.visible && root.isPageFocusWaitingForShow) {
            root.isPageFocusWaitingForShow = false
            pageFocus.restart()
        }
    }
    // On the next turn: the page is made, and the focus the old page lost has settled.
    Timer {
        id: pageFocus
        interval: 0
        onTriggered: root.focusShownPage()
    }
    // A change of page, not the first one the view is built with.
    property bool isBuilt: false
    Component.onCompleted: isBuilt = true
    onChatPageShowingChanged: if (root.isBuilt) pageFocus.restart()

    Connections {
        target: root.dashboard
        function onSelectedTabChanged() {
            if (root.dashboard.selectedTab === DashboardTab.Chat)
                root.dashboard.returnToChatPage()
        }
    }

    // The title chip asks for a user message; the chat's timeline shows it.
    Connections {
        target: root.windowState
        function onRequestedUserMessageJumpIdChanged() {
            const messageId = root.windowState.requestedUserMessageJumpId
            if (messageId === "")
                return
            (chatView.timeline as ChatTimelineSurface)?.jumpToUserMessage(messageId)
            root.windowState.requestedUserMessageJumpId = ""
        }
    }

    // The collaboration region is made from its file the first time it
    // shows, then kept.
    FileLoader {
        Layout.fillHeight: true
        visible: root.windowState.showCollabPanel
        file: Qt.resolvedUrl("CollabSidePanel.qml")
        isWanted: root.windowState.showCollabPanel
        keepsItem: true
        initialProperties: ({
            windowState: Qt.binding(() => root.windowState),
            panel: Qt.binding(() => root.pages.collabPanel)
        })
    }

    Item {
        id: mainContent
        objectName: "mainContent"
        Layout.fillWidth: true
        Layout.fillHeight: true

        ChatView {
            id: chatView
            objectName: "chatPage"
            // The agent settings panel takes its width from the chat, never lies over it.
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: root.agentSettingsPanelX
            page: root.pages.chatPage
            webContext: root.markdownWebContext
            pageShowing: root.chatPageShowing
            opacity: root.chatPageShowing ? 1 : 0
            enabled: root.chatPageShowing
            terminalOpen: root.windowState.terminalOpen
            terminalWorkspacePath: root.windowState.terminalWorkspacePath
            terminalHeight: root.windowState.terminalHeight
            terminalSessions: root.windowState.terminalSessions
            onTerminalHeightRequested: height => root.windowState.terminalHeight = height
            onTerminalCloseRequested: root.windowState.terminalOpen = false
        }

        // The selected agent's settings slide in at the chat's trailing edge.
        // The panel is loaded from its file when first opened, then kept; it
        // lies in this item, placed by the loader's slide.
        FileLoader {
            id: agentSettingsPanel

            file: "qrc:/qt/qml/Zorvath/Features/Agents/Views/AgentSettingsPanel.qml"
            isWanted: root.agentSettingsShown
            keepsItem: true
            initialProperties: ({
                editor: root.agentSettings,
                parent: mainContent,
                x: Qt.binding(() => root.agentSettingsPanelX),
                y: 0,
                // Under the pages, as when it was declared before them.
                z: -1,
                width: Qt.binding(() => root.agentSettingsPanelWidth),
                height: Qt.binding(() => mainContent.height),
                visible: Qt.binding(() => root.agentSettingsPanelX < mainContent.width)
            })
        }
        Connections {
            target: agentSettingsPanel.item
            function onClose() { root.dashboard.agentSettingsOpen = false }
        }

        // One delegate for the page of the selected tab; a new tab makes a new page.
        // qmllint disable unqualified
        // The delegate hands the page host this view's inputs.
        Repeater {
            model: root.chatPageShowing ? [] : [root.dashboard.selectedTab]
            delegate: Item {
                id: page
                required property int modelData
                readonly property bool isConfiguration: page.modelData === DashboardTab.Config
                anchors.fill: parent
                Component.onCompleted: {
                    root.shownPage = page
                    pageFocus.restart()
                }

                FileLoader {
                    anchors.fill: parent
                    file: Qt.resolvedUrl("DashboardPageHost.qml")
                    isWanted: !page.isConfiguration
                    initialProperties: ({ tab: page.modelData, pages: root.pages })
                }
                FileLoader {
                    anchors.fill: parent
                    file: Qt.resolvedUrl("Settings/ConfigurationPageView.qml")
                    isWanted: page.isConfiguration
                    initialProperties: ({
                        host: root,
                        agentSettings: root.agentSettings,
                        pages: root.pages,
                        authManager: root.authManager
                    })
                }
            }
        }
        // qmllint enable unqualified
    }
}
