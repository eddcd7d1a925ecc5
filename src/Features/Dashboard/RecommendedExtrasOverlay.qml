import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// The one-time question about the recommended extras, on a scrim a tap cannot
// dismiss. The dashboard makes it from its file when the question first comes.
DashboardModalOverlay {
    id: root

    required property RecommendedExtrasPrompt prompt
    required property DashboardWindowState windowState

    objectName: "recommendedExtrasPrompt"
    isPresented: root.prompt.isPresented && !root.windowState.isSettingsPresented
    isDismissDisabled: true

    RecommendedExtrasCard {
        skillsText: root.prompt.skillsText
        pluginsText: root.prompt.pluginsText
        onApprove: root.prompt.approve()
        onDecline: root.prompt.decline()
    }
}
