import QtQuick
import Zorvath.Features.Chat

// The composer as the chat screen places it: the queue of waiting messages
// above the input card. Its keys come from the chat screen's key monitor.
Item {
    id: root

    required property ChatPageViewModel page
    readonly property alias composer: composerModel

    // A message went out: the chat should show its newest row again.
    signal followChatBottomRequested()

    implicitHeight: area.implicitHeight
    implicitWidth: area.implicitWidth

    ChatComposerViewModel {
        id: composerModel
        chat: root.page.chat
        navigation: root.page.navigation
        offeredEfforts: root.page.supportedComposerEfforts
        onQuitRequested: Qt.quit()
        onFollowChatBottomRequested: root.followChatBottomRequested()
        onCollaborationRequested: (route, text) => root.page.requestCollaboration(route, text)
    }

    Connections {
        target: root.page
        function onSelectionChanged() { composerModel.activeSessionMayHaveChanged() }
    }

    ComposerArea {
        id: area
        anchors.fill: parent
        composer: composerModel
        composerState: root.page.composerState
    }
}
