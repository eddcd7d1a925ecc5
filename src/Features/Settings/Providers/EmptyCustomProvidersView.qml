import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// Shown in place of the cards while the registry is empty.
Rectangle {
    implicitHeight: row.implicitHeight + 2 * Units.spacingM
    radius: Units.radiusL
    color: Qt.alpha(AppAppearance.controlBackgroundColor, 0.58)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Units.spacingM
        spacing: Units.spacingS

        SymbolIcon {
            Layout.preferredWidth: Units.iconM
            Layout.preferredHeight: Units.iconM
            name: "plus.circle"
            color: AppAppearance.secondaryLabelColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: I18n.t("settings.provider.custom.emptyTitle", "settings.provider.custom.emptyTitle")
                color: AppAppearance.labelColor
                font.pixelSize: Units.fontBody
                font.weight: Font.Medium
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                text: I18n.t("settings.provider.custom.emptyDetail", "settings.provider.custom.emptyDetail")
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontCaption
                wrapMode: Text.WordWrap
            }
        }
    }
}
