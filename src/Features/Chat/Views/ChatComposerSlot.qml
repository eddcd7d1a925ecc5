import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// Where the composer card goes: a text field and a send button that hand the
// text to the chat's turn engine. Return sends, Shift+Return breaks the line.
Rectangle {
    id: root

    required property ChatViewModel chat

    property alias text: field.text
    readonly property bool canSend: field.text.replace(/^[ \t]+|[ \t]+$/g, "").length > 0

    // After the text went out, so the timeline can follow the new turn.
    signal sent()

    function send() {
        if (!canSend)
            return
        const text = field.text
        field.clear()
        root.chat.sendChatMessage(text)
        root.sent()
    }

    implicitHeight: layout.implicitHeight + 2 * Units.spacingS
    radius: Units.radiusXL
    color: AppAppearance.cardBackgroundColor
    border.color: AppAppearance.separatorColor

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: Units.spacingS
        spacing: Units.spacingS

        TextArea {
            id: field
            objectName: "composerField"
            Layout.fillWidth: true
            Layout.minimumHeight: Units.controlHeightL
            placeholderText: qsTr("Message")
            wrapMode: TextEdit.Wrap
            font.pixelSize: Units.fontBody
            color: AppAppearance.labelColor
            placeholderTextColor: AppAppearance.tertiaryLabelColor
            background: null
            Keys.onReturnPressed: event => {
                if (event.modifiers & Qt.ShiftModifier) {
                    event.accepted = false
                    return
                }
                root.send()
            }
        }
        Button {
            objectName: "sendButton"
            Layout.alignment: Qt.AlignBottom
            enabled: root.canSend
            text: qsTr("Send")
            font.pixelSize: Units.fontSmall
            onClicked: root.send()
        }
    }
}
