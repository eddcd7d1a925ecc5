import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem

// A modal question with a cancelling and a destructive button.
Dialog {
    id: dialog

    required property string message
    required property string cancelText
    required property string confirmText

    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true

    Label {
        width: dialog.availableWidth
        text: dialog.message
        color: AppAppearance.labelColor
        wrapMode: Text.Wrap
    }
    footer: RowLayout {
        spacing: Units.spacingS

        Item { Layout.fillWidth: true }
        Button {
            Layout.bottomMargin: Units.spacingM
            text: dialog.cancelText
            onClicked: dialog.close()
        }
        Button {
            objectName: "confirmButton"
            Layout.rightMargin: Units.spacingM
            Layout.bottomMargin: Units.spacingM
            text: dialog.confirmText
            palette.buttonText: AppAppearance.dangerColor
            onClicked: {
                dialog.confirmed()
                dialog.close()
            }
        }
    }
}
