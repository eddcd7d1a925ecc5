import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// What the logs page shows when the log has no line and none is loading.
Rectangle {
    objectName: "emptyLogsView"
    radius: Units.radiusM
    color: AppAppearance.cardBackgroundColor

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Units.spacingXL, 420)
        spacing: Units.spacingL
        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            name: "doc.text"
            color: AppAppearance.secondaryLabelColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("dashboard.logs.empty.title")
            font.pixelSize: Units.fontTitle3
            font.weight: Font.Medium
            color: AppAppearance.labelColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("dashboard.logs.empty.detail")
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
    }
}
