import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Localization

// Asks before an entry goes: its message, Cancel and the kind's red confirm button.
Dialog {
    id: root

    required property string message
    required property string confirmText
    required property string cancelButtonName
    required property string confirmButtonName

    signal cancelled()
    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(360, parent ? parent.width - 2 * Units.spacingXL : 360)

    Label {
        width: root.availableWidth
        text: root.message
        color: AppAppearance.labelColor
        wrapMode: Text.Wrap
    }
    footer: RowLayout {
        spacing: Units.spacingS
        Item { Layout.fillWidth: true }
        SettingsButton {
            objectName: root.cancelButtonName
            Layout.bottomMargin: Units.spacingM
            text: I18n.t("catalog.action.cancel")
            onClicked: root.cancelled()
        }
        SettingsButton {
            objectName: root.confirmButtonName
            Layout.rightMargin: Units.spacingM
            Layout.bottomMargin: Units.spacingM
            text: root.confirmText
            prominent: true
            tint: AppAppearance.dangerColor
            onClicked: root.confirmed()
        }
    }
}
