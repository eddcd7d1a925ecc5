import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// "Working for 12s", shimmering, refreshed once a second in a fixed frame.
Item {
    id: elapsed

    required property date start
    property date now: new Date()

    implicitWidth: 156
    implicitHeight: text.implicitHeight

    ChatBubbleRules { id: rules }

    Timer {
        interval: 1000
        repeat: true
        running: elapsed.visible
        triggeredOnStart: true
        onTriggered: elapsed.now = new Date()
    }

    ShimmeringStatusText {
        id: text
        objectName: "elapsedText"
        anchors.left: parent.left
        width: 156
        height: implicitHeight
        text: rules.durationText(elapsed.start, new Date(NaN), elapsed.now)
        font.pixelSize: Units.fontBody
        font.weight: Font.Medium
        foregroundStyle: AppAppearance.secondaryLabelColor
        highlightOpacity: 0.7
        duration: 1.8
    }
}
