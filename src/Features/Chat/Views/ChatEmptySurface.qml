import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// A chat without messages: the greeting and the composer, centred.
Item {
    id: root

    required property ChatPageViewModel page
    property int columnMaxWidth: 820
    readonly property ChatComposerViewModel composer: card.composer

    signal sent()

    // A column, not a layout: both fill its width, and it has no space to share.
    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -(Units.spacingXXL + Units.spacingL)
        width: Math.max(0, Math.min(root.width - 2 * (Units.spacingXXL + Units.spacingL), root.columnMaxWidth))
        spacing: Units.spacingXL - Units.spacingXXS

        Text {
            objectName: "chatGreeting"
            width: parent.width
            text: qsTr("What should we build today?")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontLargeTitle
            color: AppAppearance.labelColor
        }
        ChatComposerCard {
            id: card
            width: parent.width
            page: root.page
            onFollowChatBottomRequested: root.sent()
        }
    }
}
