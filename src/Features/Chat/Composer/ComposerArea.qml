import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The pending queue stacked over the composer card; a hidden queue takes no
// room, as a column skips hidden items.
Column {
    id: root

    required property ChatComposerViewModel composer
    required property ChatComposerState composerState

    spacing: Units.spacingS

    // Made from its file when the first message waits, then kept.
    FileLoader {
        width: root.width
        visible: root.composer.pendingMessages.count > 0
        file: Qt.resolvedUrl("PendingComposerQueueView.qml")
        isWanted: root.composer.pendingMessages.count > 0
        keepsItem: true
        initialProperties: ({ composer: root.composer })
    }

    ComposerInputCard {
        width: root.width
        composer: root.composer
        composerState: root.composerState
    }
}
