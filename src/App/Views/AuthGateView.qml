import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.App
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Localization

// Covers the window until the user is signed in: the logo, the product name
// and a status row that follows the sign-in state.
Rectangle {
    id: root

    // AuthState is both a value type and, for its cases, a namespace of the
    // same C++ name; the linter of Qt 6.4 resolves only one of the two.
    // qmllint disable unqualified

    // An AuthState.Kind, and the error text that goes with AuthState.Error.
    required property int kind
    required property string message
    // The sign-in page when no browser could be opened on it; empty otherwise.
    required property string unopenedLoginUrl
    readonly property bool showsLoginAddress: kind === AuthState.Polling && unopenedLoginUrl !== ""
    readonly property bool showsSpinner: kind === AuthState.Checking || kind === AuthState.Polling
                                         || kind === AuthState.LoggedIn
    readonly property string statusText: {
        switch (kind) {
        case AuthState.NotLoggedIn: return I18n.t("login.status.signIn")
        case AuthState.Polling:
            return I18n.t(showsLoginAddress ? "login.status.browserUnavailable" : "login.status.waitingBrowser")
        case AuthState.LoggedIn: return I18n.t("login.status.preparingWorkspace")
        case AuthState.Error: return message
        case AuthState.Timeout: return I18n.t("login.status.timeout")
        default: return I18n.t("login.status.checking")
        }
    }
    readonly property string buttonText: {
        switch (kind) {
        case AuthState.NotLoggedIn: return I18n.t("login.action.logIn")
        case AuthState.Polling: return I18n.t("login.action.reopen")
        case AuthState.Error:
        case AuthState.Timeout: return I18n.t("common.action.retry")
        default: return ""
        }
    }
    readonly property string iconName: {
        switch (kind) {
        case AuthState.NotLoggedIn: return "person.crop.circle.badge.exclamationmark"
        case AuthState.Error: return "exclamationmark.triangle.fill"
        case AuthState.Timeout: return "clock.badge.exclamationmark"
        default: return ""
        }
    }
    readonly property color iconColor: kind === AuthState.Error || kind === AuthState.Timeout
                                       ? AppAppearance.warningColor : AppAppearance.secondaryLabelColor
    readonly property bool emphasisedText: kind === AuthState.NotLoggedIn || kind === AuthState.Timeout


    signal login()
    signal retry()
    signal reopenLogin()

    function pressButton() {
        if (kind === AuthState.NotLoggedIn)
            login()
        else if (kind === AuthState.Polling)
            reopenLogin()
        else if (kind === AuthState.Error || kind === AuthState.Timeout)
            retry()
    }
    // qmllint enable unqualified

    color: AppAppearance.windowBackgroundColor

    ColumnLayout {
        anchors.fill: parent
        spacing: Units.spacingXL + Units.spacingXS

        Item { Layout.fillHeight: true; Layout.minimumHeight: 40 }

        Rectangle {
            id: card
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 380
            implicitHeight: cardColumn.implicitHeight + 68
            radius: Units.radiusXL
            color: AppAppearance.controlBackgroundColor
            border.width: 1
            border.color: AppAppearance.separatorColor

            ColumnLayout {
                id: cardColumn
                x: 36
                y: 34
                width: parent.width - 72
                spacing: Units.spacingM

                AppLogo {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 92
                    Layout.preferredHeight: 92
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Zorvath")
                    font.pixelSize: Units.fontLargeTitle
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                }
                FileLoader {
                    objectName: "spinner"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.showsSpinner
                    file: Qt.resolvedUrl("AuthGateSpinner.qml")
                    isWanted: root.showsSpinner && root.visible
                    keepsItem: true
                }
                SymbolIcon {
                    objectName: "statusIcon"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.iconName !== ""
                    name: root.iconName
                    color: root.iconColor
                    Layout.preferredWidth: Units.iconXXL
                    Layout.preferredHeight: Units.iconXXL
                }
                Label {
                    objectName: "statusText"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.statusText
                    wrapMode: Text.Wrap
                    maximumLineCount: root.kind === AuthState.Error ? 3 : root.showsLoginAddress ? 2 : 1 // qmllint disable unqualified
                    elide: Text.ElideRight
                    font.pixelSize: root.emphasisedText ? Units.fontHeadline : Units.fontBodyLarge
                    font.weight: root.emphasisedText ? Font.DemiBold : Font.Medium
                    color: root.emphasisedText ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                }
                // Made only while the address is shown: a start draws the
                // gate without it. The row reads this view's root, which the
                // linter of Qt 6.4 flags in a component its Loader can load.
                // qmllint disable unqualified
                Loader {
                    Layout.fillWidth: true
                    active: root.showsLoginAddress
                    visible: active
                    sourceComponent: RowLayout {
                        spacing: Units.spacingS

                        TextEdit {
                            id: loginAddress
                            objectName: "loginAddress"
                            Layout.fillWidth: true
                            text: root.unopenedLoginUrl
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.pixelSize: Units.fontCaption
                            color: AppAppearance.labelColor
                            selectionColor: AppAppearance.selectionBackgroundColor
                            selectedTextColor: AppAppearance.labelColor
                        }
                        SettingsButton {
                            objectName: "copyAddressButton"
                            text: I18n.t("common.action.copy")
                            onClicked: {
                                loginAddress.selectAll()
                                loginAddress.copy()
                                loginAddress.deselect()
                            }
                        }
                    }
                }
                // qmllint enable unqualified
                SettingsButton {
                    objectName: "actionButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.buttonText !== ""
                    text: root.buttonText
                    prominent: root.kind !== AuthState.Polling // qmllint disable unqualified
                    onClicked: root.pressButton()
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 40 }
    }
}
