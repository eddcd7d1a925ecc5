import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The notice a finished background task leaves in the chat, with a link to
// the reply that holds its result.
Item {
    id: row

    required property string content
    required property string scrollTargetId
    property int columnMaxWidth: 820

    // The trailing room a notice always leaves free.
    readonly property real trailingRoom: Units.spacingXXL * 2
    readonly property real columnWidth: Math.max(0, Math.min(width - 2 * (Units.spacingL + Units.spacingXS), columnMaxWidth))

    signal viewResult(string targetId)

    implicitHeight: notice.height

    Rectangle {
        id: notice
        x: (row.width - row.columnWidth) / 2
        width: Math.min(row.columnWidth - row.trailingRoom, layout.implicitWidth + 2 * Units.spacingM)
        height: layout.implicitHeight + 2 * Units.spacingS
        radius: Units.radiusL
        color: Qt.alpha(AppAppearance.accentColor, 0.08)

        RowLayout {
            id: layout
            x: Units.spacingM
            y: Units.spacingS
            width: notice.width - 2 * Units.spacingM
            spacing: Units.spacingXS

            Label {
                Layout.fillWidth: true
                text: row.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Units.fontBody
                color: AppAppearance.labelColor
            }
            TextLinkButton {
                objectName: "viewResultLink"
                text: I18n.t("dashboard.chat.viewResult")
                onClicked: row.viewResult(row.scrollTargetId)
            }
        }
    }
}
