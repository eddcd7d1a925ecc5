import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// A failed edit-and-resend, centred over its parent; closing the alert in
// any way clears the error. It opens on each new error.
Dialog {
    id: alert

    required property ChatPageViewModel page

    function openOnError() {
        if (alert.page.rewindError !== "")
            alert.open()
    }

    objectName: "rewindFailedAlert"
    anchors.centerIn: parent
    modal: true
    width: Math.min((parent ? parent.width : 0) - 2 * Units.spacingXXL, 420)
    closePolicy: Popup.CloseOnEscape
    title: qsTr("回滚失败")
    padding: Units.spacingL
    onClosed: alert.page.rewindError = ""
    // Made by the first error, which it shows at once.
    Component.onCompleted: alert.openOnError()

    Connections {
        target: alert.page
        function onRewindErrorChanged() { alert.openOnError() }
    }

    background: Rectangle {
        radius: Units.radiusL
        color: AppAppearance.cardBackgroundColor
        border.color: AppAppearance.separatorColor
    }
    header: Text {
        padding: Units.spacingL
        bottomPadding: 0
        text: alert.title
        font.pixelSize: Units.fontHeadline
        font.weight: Font.DemiBold
        color: AppAppearance.labelColor
    }
    contentItem: Text {
        text: alert.page.rewindError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            Layout.margins: Units.spacingM
            text: qsTr("好")
            onClicked: alert.close()
        }
    }
}
