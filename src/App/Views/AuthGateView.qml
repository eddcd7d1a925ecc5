import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Localization

// Covers the window until the user is signed in: the logo, the product name
// and a status row that follows the sign-in state.
Rectangle {
    id: root

    property var authState
    readonly property int kind: authState !== undefined ? authState.kind : AuthState.Checking
    readonly property string rowName: {
        switch (kind) {
        case AuthState.NotLoggedIn: return "notLoggedIn"
        case AuthState.Polling: return "polling"
        case AuthState.LoggedIn: return "loggedIn"
        case AuthState.Error: return "error"
        case AuthState.Timeout: return "timeout"
        default: return "checking"
        }
    }
    readonly property bool showsSpinner: rowName === "checking" || rowName === "polling" || rowName === "loggedIn"
    readonly property string statusText: {
        switch (rowName) {
        case "notLoggedIn": return I18n.t("login.status.signIn")
        case "polling": return I18n.t("login.status.waitingBrowser")
        case "loggedIn": return I18n.t("login.status.preparingWorkspace")
        case "error": return authState.message
        case "timeout": return I18n.t("login.status.timeout")
        default: return I18n.t("login.status.checking")
        }
    }
    readonly property string buttonText: {
        switch (rowName) {
        case "notLoggedIn": return I18n.t("login.action.logIn")
        case "polling": return I18n.t("login.action.reopen")
        case "error":
        case "timeout": return I18n.t("common.action.retry")
        default: return ""
        }
    }
    readonly property string iconName: rowName === "notLoggedIn" ? "person.crop.circle.badge.exclamationmark"
                                       : rowName === "error" ? "exclamationmark.triangle.fill"
                                       : rowName === "timeout" ? "clock.badge.exclamationmark" : ""
    readonly property color iconColor: rowName === "error" ? "#ffcc00" : rowName === "timeout" ? "#ff9500"
                                       : AppAppearance.secondaryLabelColor
    readonly property bool emphasisedText: rowName === "notLoggedIn" || rowName === "timeout"

    signal login()
    signal retry()
    signal reopenLogin()

    function pressButton() {
        if (rowName === "notLoggedIn")
            login()
        else if (rowName === "polling")
            reopenLogin()
        else if (rowName === "error" || rowName === "timeout")
            retry()
    }

    color: AppAppearance.windowBackgroundColor

    ColumnLayout {
        anchors.fill: parent
        spacing: 28

        Item { Layout.fillHeight: true; Layout.minimumHeight: 40 }

        Rectangle {
            id: card
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 380
            implicitHeight: cardColumn.implicitHeight + 68
            radius: 18
            color: AppAppearance.controlBackgroundColor
            border.width: 1
            border.color: AppAppearance.primary(0.08)

            ColumnLayout {
                id: cardColumn
                x: 36
                y: 34
                width: parent.width - 72
                spacing: 14

                Image {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 92
                    Layout.preferredHeight: 92
                    source: "qrc:/Images/Logo1.svg"
                    sourceSize: Qt.size(184, 184)
                    fillMode: Image.PreserveAspectFit
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Zorvath")
                    font.pixelSize: 26
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                BusyIndicator {
                    objectName: "spinner"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.showsSpinner
                    running: visible
                    implicitWidth: 24
                    implicitHeight: 24
                }
                SymbolIcon {
                    objectName: "statusIcon"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.iconName !== ""
                    name: root.iconName
                    color: root.iconColor
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 34
                }
                Label {
                    objectName: "statusText"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.statusText
                    wrapMode: Text.Wrap
                    maximumLineCount: root.rowName === "error" ? 3 : 1
                    elide: Text.ElideRight
                    font.pixelSize: root.emphasisedText ? 15 : 14
                    font.weight: root.emphasisedText ? Font.DemiBold : Font.Medium
                    color: root.emphasisedText ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                }
                Button {
                    objectName: "actionButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.buttonText !== ""
                    text: root.buttonText
                    highlighted: root.rowName !== "polling"
                    onClicked: root.pressButton()
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 40 }
    }
}
