import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Localization

// The "Advanced" card: open the core's configuration file or the local copy
// of the provider presets in the text editor.
Rectangle {
    id: root

    required property ProviderSettingsForm form

    objectName: "openConfigFileSection"
    implicitHeight: column.implicitHeight + 40
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor
    border.width: 1
    border.color: AppAppearance.separatorColor

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: Units.spacingM

        Text {
            text: I18n.t("Advanced", "Advanced")
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        RowLayout {
            spacing: Units.spacingS
            Text {
                Layout.fillWidth: true
                text: I18n.t("Edit the full configuration file directly for advanced settings.",
                             "Edit the full configuration file directly for advanced settings.")
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
                wrapMode: Text.WordWrap
            }
            SettingsButton {
                objectName: "openPresetsButton"
                iconName: "list.bullet.rectangle"
                text: I18n.t("Open Providers Preset", "Open Providers Preset")
                onClicked: root.form.openProviderPresetFile()
            }
            SettingsButton {
                objectName: "openConfigButton"
                iconName: "doc.text"
                text: I18n.t("Open Config File", "Open Config File")
                onClicked: root.form.openConfigFile()
            }
        }
    }
}
