import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization

// The gateway's port and token as the settings form holds them. Typing goes
// straight into the form; a token shorter than the gateway takes is named
// under its row.
Rectangle {
    id: root

    required property ProviderSettingsForm form
    property bool showsTitle: true
    // Masked again each time the page is shown.
    property bool showAuthToken: false

    objectName: "gatewayConfigSection"
    implicitHeight: column.implicitHeight + 40
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor
    border.width: 1
    border.color: Qt.alpha(AppAppearance.dangerColor, 0.4)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: Units.spacingL

        Text {
            visible: root.showsTitle
            text: I18n.t("Gateway", "Gateway")
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }

        RowLayout {
            spacing: Units.spacingS
            FieldLabel { text: I18n.t("Port", "Port") }
            TextField {
                id: portField
                objectName: "portField"
                Accessible.name: I18n.t("Port", "Port")
                Layout.preferredWidth: 120
                text: root.form.editedPort
                placeholderText: qsTr("18789")
                onTextEdited: root.form.editedPort = portField.text
            }
            Hint {
                Layout.fillWidth: true
                text: I18n.t("Gateway listening port", "Gateway listening port")
            }
        }

        RowLayout {
            spacing: Units.spacingS
            FieldLabel { text: I18n.t("Auth Token", "Auth Token") }
            TextField {
                id: tokenField
                objectName: "tokenField"
                Accessible.name: I18n.t("Auth Token", "Auth Token")
                // Qt 6.4 drops the name of a field whose password flag is set, as it
                // does when a screen reader starts; the echo mode still marks it secret.
                Accessible.onPasswordEditChanged: if (tokenField.Accessible.passwordEdit) tokenField.Accessible.passwordEdit = false
                Layout.fillWidth: true
                Layout.maximumWidth: 300
                text: root.form.editedAuthToken
                echoMode: root.showAuthToken ? TextInput.Normal : TextInput.Password
                placeholderText: I18n.t("Enter auth token", "Enter auth token")
                onTextEdited: root.form.editedAuthToken = tokenField.text
            }
            AbstractButton {
                id: revealButton
                objectName: "revealTokenButton"
                implicitWidth: Units.controlHeightS
                implicitHeight: Units.controlHeightS
                focusPolicy: Qt.TabFocus
                Accessible.onPressAction: revealButton.clicked()
                Keys.onReturnPressed: revealButton.clicked()
                Keys.onEnterPressed: revealButton.clicked()
                onClicked: root.showAuthToken = !root.showAuthToken
                contentItem: SymbolIcon {
                    objectName: "revealTokenSymbol"
                    name: root.showAuthToken ? "eye" : "eye.slash"
                    color: revealButton.hovered ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                }
                background: null
                FocusRing { shown: revealButton.visualFocus }
                UnifiedTooltipAnchor {
                    objectName: "revealTokenTooltip"
                    anchors.fill: parent
                    title: root.showAuthToken ? I18n.t("Hide", "Hide") : I18n.t("Show", "Show")
                }
            }
            Hint {
                Layout.fillWidth: true
                text: I18n.t("Authentication token for gateway access", "Authentication token for gateway access")
            }
        }

        Text {
            objectName: "tokenTooShort"
            visible: root.form.editedAuthTokenTooShort
            Layout.fillWidth: true
            Layout.leftMargin: 120 + Units.spacingS
            text: I18n.t("install.config.tokenTooShort")
            font.pixelSize: Units.fontCaption
            color: AppAppearance.dangerColor
            wrapMode: Text.Wrap
        }
    }

    component FieldLabel: Text {
        Layout.preferredWidth: 120
        font.pixelSize: Units.fontBody
        color: AppAppearance.labelColor
        elide: Text.ElideRight
    }
    component Hint: Text {
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
        wrapMode: Text.WordWrap
    }
}
