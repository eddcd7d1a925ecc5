import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization

// The signed-in account: the nickname with the plan badge once the profile
// has synchronised, and the buttons to manage the account on the web and to
// sign out; signed out, a sign-in button.
SettingsCard {
    id: root

    required property AuthManager authManager
    required property MembershipManager membershipManager

    readonly property bool isSignedIn: root.authManager !== null && root.authManager.isLoggedIn
    // qmllint disable type
    readonly property string nickname: root.isSignedIn ? root.authManager.state.nickname : ""
    // qmllint enable type
    readonly property bool hasBadge: root.membershipManager !== null && root.membershipManager.hasMembership
    readonly property string level: root.hasBadge ? root.membershipManager.membership.level : ""

    objectName: "profileSettingsCard"
    title: I18n.t("Profile", "Profile")
    systemImage: "person.crop.circle"

    AccountManagementLink { id: accountSite }

    RowLayout {
        visible: root.isSignedIn
        spacing: Units.spacingS
        Text {
            objectName: "profileNickname"
            text: root.nickname
            font.pixelSize: Units.fontBodyLarge
            font.weight: Font.Medium
            color: AppAppearance.labelColor
        }
        // The plan as a tag in its colour, not a bracketed code.
        Rectangle {
            id: planTag
            readonly property color tint: root.level === "max" ? AppAppearance.purpleColor
                                        : root.level === "pro" ? AppAppearance.infoColor : AppAppearance.secondaryLabelColor
            visible: root.hasBadge
            implicitWidth: planBadge.implicitWidth + 2 * Units.spacingS
            implicitHeight: planBadge.implicitHeight + Units.spacingXXS * 2
            radius: height / 2
            color: Qt.alpha(planTag.tint, 0.15)
            Text {
                id: planBadge
                objectName: "planBadge"
                anchors.centerIn: parent
                text: root.level.toUpperCase()
                font.pixelSize: Units.fontCaption
                font.bold: true
                color: planTag.tint
            }
        }
        Item { Layout.fillWidth: true }
    }

    RowLayout {
        visible: root.isSignedIn
        spacing: 10
        SettingsButton {
            objectName: "manageButton"
            text: I18n.t("Manage", "Manage")
            onClicked: accountSite.open()
        }
        SettingsButton {
            objectName: "logOutButton"
            text: I18n.t("Log Out", "Log Out")
            onClicked: root.authManager.logout()
        }
    }

    Text {
        visible: !root.isSignedIn
        text: I18n.t("Not Logged In", "Not Logged In")
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    SettingsButton {
        objectName: "logInButton"
        visible: !root.isSignedIn
        prominent: true
        text: I18n.t("Log In", "Log In")
        onClicked: root.authManager.login()
    }
}
