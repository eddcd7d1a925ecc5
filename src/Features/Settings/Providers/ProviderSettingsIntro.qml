import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The explanatory line at the top of the providers page.
ColumnLayout {
    spacing: Units.spacingXXS

    Text {
        Layout.fillWidth: true
        text: I18n.t("Choose the model provider used by the local gateway. Custom providers stay saved, but only the selected provider is edited here.",
                     "Choose the model provider used by the local gateway. Custom providers stay saved, but only the selected provider is edited here.")
        wrapMode: Text.WordWrap
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontBody
    }
}
