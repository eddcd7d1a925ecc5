import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A plain 22 × 22 icon button of the inspector header, with the app's
// tooltip; its whole frame takes the click and it draws no hover of its own.
AbstractButton {
    id: root

    required property string help
    required property int lowerShape
    required property int upperShape
    required property real lowerOpacity
    required property real upperOpacity
    required property real lineWidth
    required property color iconColor

    padding: 0
    Accessible.name: root.help
    background: null
    contentItem: WorkspaceHeaderIcon {
        lowerShape: root.lowerShape
        upperShape: root.upperShape
        lowerOpacity: root.lowerOpacity
        upperOpacity: root.upperOpacity
        lineWidth: root.lineWidth
        color: root.iconColor
    }

    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: root.help
    }
}
