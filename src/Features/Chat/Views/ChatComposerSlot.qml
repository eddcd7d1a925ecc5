import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// Where the composer card goes: for now a text field and a send button. The
// send path is not wired here yet, so the button stays disabled.
Rectangle {
    id: root

    property alias text: field.text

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
        }
        Button {
            objectName: "sendButton"
            Layout.alignment: Qt.AlignBottom
            enabled: false
            text: qsTr("Send")
            font.pixelSize: Units.fontSmall
        }
    }
}
