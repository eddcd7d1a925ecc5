import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// A failed edit-and-resend; closing the alert in any way clears the error.
// It opens on each new error.
ConfirmationDialog {
    id: alert

    required property ChatRewindPort rewind

    function openOnError() {
        if (alert.rewind.error !== "")
            alert.open()
    }

    objectName: "rewindFailedAlert"
    closePolicy: Popup.CloseOnEscape
    title: qsTr("回滚失败")
    message: alert.rewind.error
    onClosed: alert.rewind.error = ""
    // Made by the first error, which it shows at once.
    Component.onCompleted: alert.openOnError()

    Connections {
        target: alert.rewind
        function onErrorChanged() { alert.openOnError() }
    }

    buttons: [
        SettingsButton {
            small: true
            prominent: true
            text: qsTr("好")
            onClicked: alert.close()
        }
    ]
}
