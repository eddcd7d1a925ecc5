import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The one-time question whether the recommended skills and plugins may be
// installed, naming each of them.
Rectangle {
    id: root

    // "Skills: A, B" and "Plugins: C": what a yes installs.
    property string skillsText: ""
    property string pluginsText: ""

    signal approve()
    signal decline()

    // The button may still hold the focus of the last time the question
    // was up, given back without a reason that shows the ring.
    function focusDecline() {
        declineButton.forceActiveFocus(Qt.TabFocusReason)
        declineButton.focusReason = Qt.TabFocusReason
    }

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * Units.spacingXL
    radius: Units.radiusL
    color: AppAppearance.cardBackgroundColor
    border.color: AppAppearance.separatorColor

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Units.spacingXL
        spacing: Units.spacingM

        SymbolIcon {
            name: "arrow.down.circle.fill"
            color: AppAppearance.accentColor
            Layout.preferredWidth: Units.iconXL
            Layout.preferredHeight: Units.iconXL
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: I18n.t("dashboard.recommended.title")
            font.pixelSize: Units.fontTitle3
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: I18n.t("dashboard.recommended.message")
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
        OfferedNames {
            objectName: "recommendedSkillNames"
            text: root.skillsText
        }
        OfferedNames {
            objectName: "recommendedPluginNames"
            text: root.pluginsText
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Units.spacingS
            spacing: Units.spacingS
            Item { Layout.fillWidth: true }
            // Design-system buttons: Tab reaches them, Return and Space press them.
            SettingsButton {
                id: declineButton
                objectName: "recommendedDecline"
                text: I18n.t("dashboard.recommended.decline")
                onClicked: root.decline()
            }
            SettingsButton {
                objectName: "recommendedApprove"
                prominent: true
                text: I18n.t("dashboard.recommended.approve")
                onClicked: root.approve()
            }
        }
    }

    component OfferedNames: Text {
        Layout.fillWidth: true
        visible: text.length > 0
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        font.pixelSize: Units.fontBody
        color: AppAppearance.labelColor
    }
}
