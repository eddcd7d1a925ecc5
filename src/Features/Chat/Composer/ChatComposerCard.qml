import QtQuick
import Zorvath.Features.Dashboard
import Zorvath.Features.Chat

// The composer as the chat screen places it: the queue of waiting messages
// above the input card. Keys act only while `pageVisible` is true and the
// card's editor has the focus.
Item {
    id: root

    required property ChatViewModel chat
    required property DashboardViewModel dashboard
    property bool pageVisible: true
    readonly property alias composer: composerModel

    // A message went out: the chat should show its newest row again.
    signal followChatBottomRequested()

    implicitHeight: area.implicitHeight
    implicitWidth: area.implicitWidth

    ChatComposerViewModel {
        id: composerModel
        chat: root.chat
        navigation: root.dashboard
        offeredEfforts: root.dashboard.supportedComposerEfforts
        onQuitRequested: Qt.quit()
        onFollowChatBottomRequested: root.followChatBottomRequested()
    }

    Connections {
        target: root.dashboard.sessionNavigationViewModel.state
        function onChanged() { composerModel.activeSessionMayHaveChanged() }
    }

    ComposerArea {
        id: area
        anchors.fill: parent
        composer: composerModel
        composerState: root.dashboard.composerState
        pageVisible: root.pageVisible
    }
}
