import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// Inputs the main window hands the chat page:
//   required property DashboardViewModel dashboard
// (its window state carries the message to jump to and the terminal panel).
// Until the full chat screen lands this shows a draft field only.
Rectangle {
    id: root

    required property DashboardViewModel dashboard

    color: AppAppearance.windowBackgroundColor

    TextArea {
        objectName: "chatDraft"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingL
        wrapMode: TextEdit.Wrap
        font.pixelSize: Units.fontBodyLarge
        color: AppAppearance.labelColor
        background: Rectangle {
            radius: Units.radiusL
            color: AppAppearance.controlBackgroundColor
            border.color: AppAppearance.separatorColor
        }
    }
}
