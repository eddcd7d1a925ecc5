import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// A key field, masked until its eye button shows it in clear.
RowLayout {
    id: root

    required property string text
    required property string placeholder
    property bool showsKey: false

    signal edited(string text)

    spacing: Units.spacingS
    // Typing replaces the field's binding; later outside changes still reach it.
    onTextChanged: if (field.text !== text) field.text = text

    TextField {
        id: field
        objectName: "secretField"
        Layout.fillWidth: true
        text: root.text
        placeholderText: root.placeholder
        Accessible.name: root.placeholder
        // Qt 6.4 drops the name of a field whose password flag is set, as it
        // does when a screen reader starts; the echo mode still marks it secret.
        Accessible.onPasswordEditChanged: if (field.Accessible.passwordEdit) field.Accessible.passwordEdit = false
        echoMode: root.showsKey ? TextInput.Normal : TextInput.Password
        font.pixelSize: Units.fontBody
        color: AppAppearance.labelColor
        placeholderTextColor: AppAppearance.tertiaryLabelColor
        onTextEdited: root.edited(text)
        background: Rectangle {
            radius: Units.radiusS
            color: AppAppearance.controlBackgroundColor
            border.width: 1
            border.color: field.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
        }
    }
    ProviderIconButton {
        objectName: "secretFieldEye"
        symbol: root.showsKey ? "eye" : "eye.slash"
        tooltip: root.showsKey ? I18n.t("Hide", "Hide") : I18n.t("Show", "Show")
        onClicked: root.showsKey = !root.showsKey
    }
}
