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
    // Qt 6.4 drops the name of a field whose password flag is set, as it
    // does when a screen reader starts; the echo mode still marks it secret.
    Accessible.onPasswordEditChanged: if (field.Accessible.passwordEdit) field.Accessible.passwordEdit = false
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
