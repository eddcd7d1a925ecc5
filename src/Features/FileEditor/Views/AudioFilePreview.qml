import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.FileEditor

// An audio file in the inspector: the chat's audio card, centred.
Item {
    id: root

    required property FileEditorPanelViewModel panel

    InlineAudioPlayer {
        anchors.centerIn: parent
        url: root.panel.fileUrl
    }
}
