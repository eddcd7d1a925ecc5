import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The rounded text field of the provider forms.
TextField {
    id: field

    font.pixelSize: Units.fontBody
    color: enabled ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
    placeholderTextColor: AppAppearance.tertiaryLabelColor
    // A form that labels the field names it; the placeholder stands in otherwise.
    Accessible.name: field.placeholderText
    background: Rectangle {
        radius: Units.radiusS
        color: field.enabled ? AppAppearance.controlBackgroundColor : Qt.alpha(AppAppearance.primaryColor, 0.04)
        border.width: 1
        border.color: field.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
    }
}
