import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The modal card that renames a chat. Return saves a draft that is not blank;
// Escape, Cancel, the close button and a click beside the card discard it.
DashboardModalOverlay {
    id: overlay

    property bool isDark: AppAppearance.isDark
    property string sessionId: ""
    readonly property bool canSave: nameField.text.trim().length > 0

    signal saveRequested(string sessionId, string title)

    isPresented: sessionId.length > 0
    scrimOpacity: isDark ? 0.28 : 0.16
    verticalOffset: -44
    onDismiss: cancel()

    function begin(chatId, title) {
        nameField.text = title
        sessionId = chatId
        focusLater.restart()
    }
    function save() {
        if (sessionId.length === 0 || !canSave)
            return
        saveRequested(sessionId, nameField.text)
        close()
    }
    function cancel() {
        close()
    }
    function close() {
        sessionId = ""
        nameField.text = ""
        nameField.focus = false
    }

    // The field takes the keyboard once the card is on screen.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: nameField.forceActiveFocus()
    }

    Rectangle {
        id: card
        objectName: "renameCard"
        width: Math.min(420, Math.max(320, overlay.width - 64))
        height: cardContent.implicitHeight + 2 * 20
        radius: 18
        color: Qt.alpha(AppAppearance.cardBackgroundColor, overlay.isDark ? 0.94 : 1)
        border.width: 1
        border.color: AppAppearance.fixedBlack(overlay.isDark ? 0.16 : 0.08)

        ColumnLayout {
            id: cardContent
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingM

                Text {
                    text: qsTr("Rename chat")
                    font.pixelSize: Units.fontTitle2
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    objectName: "closeButton"
                    implicitWidth: Units.controlHeightS
                    implicitHeight: Units.controlHeightS
                    Accessible.name: I18n.t("catalog.action.close")
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: Units.fontSmall
                            height: Units.fontSmall
                            name: "xmark"
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                    onClicked: overlay.cancel()
                    UnifiedTooltipAnchor {
                        anchors.fill: parent
                        title: I18n.t("catalog.action.close")
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Keep it short and recognizable")
                font.pixelSize: Units.fontBodyLarge
                color: AppAppearance.secondaryLabelColor
                wrapMode: Text.Wrap
            }
            TextField {
                id: nameField
                objectName: "nameField"
                Accessible.name: placeholderText
                Layout.fillWidth: true
                implicitHeight: 38
                leftPadding: Units.spacingM
                rightPadding: Units.spacingM
                placeholderText: qsTr("Chat name")
                placeholderTextColor: AppAppearance.tertiaryLabelColor
                font.pixelSize: Units.fontBodyLarge
                color: AppAppearance.labelColor
                selectByMouse: true
                // In dark the control colour is the card's own: the field sinks to the window's instead.
                background: Rectangle {
                    radius: 10
                    color: overlay.isDark ? AppAppearance.windowBackgroundColor : AppAppearance.controlBackgroundColor
                    border.width: 1
                    border.color: nameField.activeFocus ? Qt.alpha(AppAppearance.accentColor, 0.6)
                                                        : AppAppearance.separatorColor
                }
                onAccepted: overlay.save()
                Keys.onEscapePressed: overlay.cancel()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Units.spacingXXS
                spacing: Units.spacingS + Units.spacingXXS

                Item { Layout.fillWidth: true }
                SettingsButton {
                    objectName: "cancelButton"
                    text: qsTr("Cancel")
                    onClicked: overlay.cancel()
                }
                SettingsButton {
                    objectName: "saveButton"
                    text: qsTr("Save")
                    enabled: overlay.canSave
                    prominent: true
                    onClicked: overlay.save()
                }
            }
        }
        Keys.onEscapePressed: overlay.cancel()
    }
}
