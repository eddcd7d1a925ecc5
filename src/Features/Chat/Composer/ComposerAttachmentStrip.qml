pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The composer's attached files in a row of chips, each with its remove button.
ListView {
    id: root

    required property ChatComposerViewModel composer

    objectName: "attachmentStrip"
    orientation: ListView.Horizontal
    spacing: Units.spacingS
    clip: true
    model: root.composer.attachedFiles
    delegate: ComposerAttachmentChip {
        required property url modelData
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        url: modelData
        onRemove: root.composer.removeAttachment(modelData)
    }
}
