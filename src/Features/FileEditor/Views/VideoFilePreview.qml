import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Chat
import Zorvath.Features.FileEditor

// A video file in the inspector: the chat's video card at 16:9, centred.
Item {
    id: root

    required property FileEditorPanelViewModel panel

    InlineVideoPlayer {
        anchors.centerIn: parent
        width: Math.min(root.width - 2 * Units.spacingL, 640)
        height: width * 9 / 16
        url: root.panel.fileUrl
    }
}
