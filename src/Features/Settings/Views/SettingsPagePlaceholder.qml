import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// A settings page whose screen has not been built yet: its title and a quiet note.
Item {
    id: root

    required property string title

    objectName: "settingsPagePlaceholder"
    implicitHeight: column.implicitHeight + 2 * Units.spacingXXL

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Units.spacingXXL, 420)
        spacing: Units.spacingS

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font.pixelSize: Units.fontTitle2
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("dashboard.page.comingSoon")
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
    }
}
