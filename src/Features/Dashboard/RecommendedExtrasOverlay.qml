import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// The one-time question about the recommended extras, on a scrim a tap cannot
// dismiss; Esc answers no, as the decline button does. The dashboard makes it
// from its file when the question first comes.
DashboardModalOverlay {
    id: root

    required property RecommendedExtrasPrompt prompt
    required property DashboardWindowState windowState

    objectName: "recommendedExtrasPrompt"
    isPresented: root.prompt.isPresented && !root.windowState.isSettingsPresented
    isTapDismissDisabled: true
    onDismiss: root.prompt.decline()

    // The keyboard starts on the answer that installs nothing, ring shown;
    // on the next turn, once the overlay holds the focus.
    onIsPresentedChanged: if (root.isPresented) focusDecline.restart()
    Component.onCompleted: if (root.isPresented) focusDecline.restart()
    Timer {
        id: focusDecline
        interval: 0
        onTriggered: if (root.isPresented) card.focusDecline()
    }

    RecommendedExtrasCard {
        id: card
        skillsText: root.prompt.skillsText
        pluginsText: root.prompt.pluginsText
        onApprove: root.prompt.approve()
        onDecline: root.prompt.decline()
    }
}
