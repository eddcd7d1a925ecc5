import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// A finished installation: its heading and, once the probe knows the
// installed program, its version, location and readiness.
WizardCard {
    id: root

    required property string title
    required property bool hasDetails
    required property string version
    required property string location
    required property string readyText
    property string note: ""

    tint: AppAppearance.successColor
    outlined: true
    spacing: Units.spacingM

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: Units.spacingS
        SymbolIcon {
            Layout.preferredWidth: Units.iconL
            Layout.preferredHeight: Units.iconL
            name: "checkmark.circle.fill"
            color: AppAppearance.successColor
        }
        Label {
            text: root.title
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.successColor
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: AppAppearance.separatorColor
    }
    GridLayout {
        objectName: "details"
        visible: root.hasDetails
        Layout.fillWidth: true
        columns: 3
        columnSpacing: Units.spacingS
        rowSpacing: Units.spacingS

        SymbolIcon { name: "info.circle"; color: AppAppearance.successColor; Layout.preferredWidth: Units.iconS; Layout.preferredHeight: Units.iconS }
        Label { text: I18n.t("install.shared.version"); font.pixelSize: Units.fontSmall; font.weight: Font.DemiBold; color: AppAppearance.labelColor }
        Label { objectName: "version"; Layout.fillWidth: true; text: root.version; font.family: "monospace"; font.pixelSize: Units.fontSmall; color: AppAppearance.secondaryLabelColor }

        SymbolIcon { name: "folder"; color: AppAppearance.successColor; Layout.preferredWidth: Units.iconS; Layout.preferredHeight: Units.iconS }
        Label { text: I18n.t("install.shared.location"); font.pixelSize: Units.fontSmall; font.weight: Font.DemiBold; color: AppAppearance.labelColor }
        Label { objectName: "location"; Layout.fillWidth: true; text: root.location; elide: Text.ElideMiddle; maximumLineCount: 1; font.family: "monospace"; font.pixelSize: Units.fontCaption; color: AppAppearance.secondaryLabelColor }

        SymbolIcon { name: "checkmark.shield"; color: AppAppearance.successColor; Layout.preferredWidth: Units.iconS; Layout.preferredHeight: Units.iconS }
        Label { text: I18n.t("install.shared.status"); font.pixelSize: Units.fontSmall; font.weight: Font.DemiBold; color: AppAppearance.labelColor }
        Label { Layout.fillWidth: true; text: root.readyText; font.pixelSize: Units.fontSmall; color: AppAppearance.successColor }
    }
    Label {
        visible: root.note !== ""
        Layout.fillWidth: true
        Layout.topMargin: Units.spacingXS
        text: root.note
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
    }
}
