import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A one-line field in the app's look, readable in light and dark; an invalid
// value draws its border in the danger colour.
TextField {
    id: field

    property bool invalid: false

    color: AppAppearance.labelColor
    placeholderTextColor: AppAppearance.tertiaryLabelColor
    font.pixelSize: Units.fontBody
    implicitHeight: Units.controlHeightM
    Accessible.name: field.placeholderText
    FocusRing {
        shown: field.activeFocus && (field.focusReason === Qt.TabFocusReason || field.focusReason === Qt.BacktabFocusReason)
        radius: Units.radiusM
    }
    background: Rectangle {
        radius: Units.radiusM - 2
        color: AppAppearance.controlBackgroundColor
        border.width: 1
        border.color: field.invalid ? AppAppearance.dangerColor
                    : field.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
    }
}
