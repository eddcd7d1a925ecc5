import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Plugins

// An action pill of the detail card, in its tone's colours; dimmed, it takes
// no clicks. `installing` shows the shimmering install note as its label.
AbstractButton {
    id: root

    required property string title
    required property int tone
    property bool isDisabled: false
    property bool installing: false

    implicitHeight: Units.controlHeightM
    enabled: !root.isDisabled
    opacity: root.isDisabled ? 0.58 : 1
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.name: root.title
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { shown: root.visualFocus; radius: root.height / 2 + Units.focusRingGap }

    contentItem: Item {
        Text {
            anchors.centerIn: parent
            visible: !root.installing
            text: root.title
            font.pixelSize: Units.fontBody
            font.weight: Font.Medium
            color: PluginPillButtonStyle.foreground(root.tone, AppAppearance.isDark, AppAppearance.labelColor,
                                                    AppAppearance.dangerColor)
        }
        ShimmeringStatusText {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            visible: root.installing
            text: root.title
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
            foregroundStyle: AppAppearance.secondaryLabelColor
            highlightOpacity: 0.62
            duration: 1.8
        }
    }
    background: Rectangle {
        radius: height / 2
        color: PluginPillButtonStyle.background(root.tone, AppAppearance.isDark, root.down,
                                                AppAppearance.secondaryLabelColor, AppAppearance.dangerColor)
        border.width: 1
        border.color: PluginPillButtonStyle.border(root.tone, AppAppearance.isDark, AppAppearance.labelColor,
                                                   AppAppearance.dangerColor)
    }
}
