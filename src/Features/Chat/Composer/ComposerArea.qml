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

    PendingComposerQueueView {
        Layout.fillWidth: true
        visible: root.composer.pendingMessages.count > 0
        composer: root.composer
    }

    ComposerInputCard {
        Layout.fillWidth: true
        composer: root.composer
        composerState: root.composerState
    }
}
