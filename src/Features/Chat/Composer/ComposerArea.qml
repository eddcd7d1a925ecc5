import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The pending queue stacked over the composer card.
ColumnLayout {
    id: root

    required property ChatComposerViewModel composer
    required property ChatComposerState composerState

    spacing: Units.spacingS

    // Made from its file when the first message waits, then kept.
    FileLoader {
        Layout.fillWidth: true
        visible: root.composer.pendingMessages.count > 0
        file: Qt.resolvedUrl("PendingComposerQueueView.qml")
        isWanted: root.composer.pendingMessages.count > 0
        keepsItem: true
        initialProperties: ({ composer: root.composer })
    }

    ComposerInputCard {
        Layout.fillWidth: true
        composer: root.composer
        composerState: root.composerState
    }
}
