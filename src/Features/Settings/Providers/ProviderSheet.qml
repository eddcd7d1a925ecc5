import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Zorvath.DesignSystem

// A modal sheet of the provider views, centred in the window, closed by Escape.
Popup {
    id: sheet

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 430
    modal: true
    focus: true
    padding: Units.spacingXL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: Units.radiusXL
        color: AppAppearance.windowBackgroundColor
        border.width: 1
        border.color: AppAppearance.separatorColor
    }
    T.Overlay.modal: Rectangle {
        color: AppAppearance.fixedBlack(AppAppearance.isDark ? 0.4 : 0.2)
    }
}
