import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization

// The form that installs the skills of a repository the catalog does not
// hold ("owner/repo" or an address). It hands the text on exactly as typed;
// the host runs the install and closes the form.
Item {
    id: root

    required property bool isInstalling

    readonly property string repository: field.text
    readonly property bool canInstall: !root.isInstalling && root.repository.trim() !== ""

    signal cancelRequested()
    signal installRequested(string repository)

    function submit() {
        if (root.canInstall)
            root.installRequested(root.repository)
    }

    objectName: "manualSkillInstallSheet"
    implicitWidth: 520
    implicitHeight: column.implicitHeight + 2 * 26

    Column {
        id: column
        x: 26
        y: 26
        width: root.width - 2 * 26
        spacing: 18

        Column {
            width: parent.width
            spacing: 7

            Text {
                width: parent.width
                text: I18n.t("skills.manual.title")
                font.pixelSize: 21
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: I18n.t("skills.manual.subtitle")
                font.pixelSize: 13
                color: AppAppearance.secondaryLabelColor
                wrapMode: Text.Wrap
            }
        }
        Column {
            width: parent.width
            spacing: 8

            Text {
                text: I18n.t("skills.manual.repository")
                font.pixelSize: 12
                font.weight: Font.Medium
                color: AppAppearance.secondaryLabelColor
            }
            TextField {
                id: field
                objectName: "repositoryField"
                Accessible.name: placeholderText
                width: parent.width
                height: 40
                leftPadding: 13
                rightPadding: 13
                enabled: !root.isInstalling
                placeholderText: "owner/repo"
                placeholderTextColor: AppAppearance.tertiaryLabelColor
                font.pixelSize: 15
                color: AppAppearance.labelColor
                selectionColor: AppAppearance.selectionBackgroundColor
                selectedTextColor: AppAppearance.labelColor
                background: Rectangle {
                    radius: 13
                    color: Qt.alpha(AppAppearance.controlBackgroundColor, 0.58)
                    border.width: 1
                    border.color: Qt.alpha(AppAppearance.primaryColor, 0.12)
                }
                onAccepted: root.submit()
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 10

            SkillPillButton {
                objectName: "manualCancelButton"
                tone: CatalogActionButtonStyle.Neutral
                isDisabled: root.isInstalling
                title: I18n.t("catalog.action.cancel")
                onClicked: root.cancelRequested()
            }
            SkillPillButton {
                objectName: "manualInstallButton"
                implicitWidth: 104
                tone: CatalogActionButtonStyle.Install
                isDisabled: !root.canInstall
                title: root.isInstalling ? I18n.t("catalog.action.installing") : I18n.t("catalog.action.install")
                onClicked: root.submit()
            }
        }
    }
}
