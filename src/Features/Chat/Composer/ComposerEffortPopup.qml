import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// The effort selector's slider, in a popup over the selector's trailing edge.
// The selector makes it from this file the first time it opens.
Popup {
    id: popup

    required property ChatComposerViewModel composer
    required property string current

    signal picked(string effort)

    objectName: "effortPopup"
    // Takes the keyboard, so Esc closes it.
    focus: true
    y: -height - Units.spacingS
    x: parent ? parent.width - width : 0
    width: 300
    padding: Units.spacingM + Units.spacingXXS
    background: Rectangle {
        radius: Units.radiusL
        color: AppAppearance.windowBackgroundColor
        border.color: AppAppearance.separatorColor
    }
    contentItem: ThinkingEffortSlider {
        composer: popup.composer
        current: popup.current
        onPicked: effort => popup.picked(effort)
    }
}
