import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// The title chip's list of the user's messages, in a popup under the chip.
// The chip makes it from this file the first time the list opens.
Popup {
    id: panel

    required property SessionTitleUserMessageListModel messages
    // The space between the chip and the card.
    readonly property real gap: Units.spacingS

    signal tapMessage(string messageId)
    signal panelHoverChanged(bool hovering)

    objectName: "sessionTitlePanel"
    // Centred under the chip, a small gap below it; never further left than
    // the bar the chip sits in, so it stays off the sidebar.
    x: parent ? Math.max((parent.width - width) / 2, Units.spacingS - parent.x) : 0
    y: parent ? parent.height + panel.gap : 0
    padding: 0
    margins: Units.spacingS
    closePolicy: Popup.CloseOnEscape
    background: null

    contentItem: SessionTitleUserMessagesPopoverContent {
        messages: panel.messages
        onTapMessage: (messageId) => panel.tapMessage(messageId)
        onPanelHoverChanged: (hovering) => panel.panelHoverChanged(hovering)
    }
}
