import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A short confirmation card: a green check and the message as given. It sets
// no width of its own beyond the caller's limit, so long texts wrap.
Item {
    id: root

    required property string message
    // An error shows the warning mark instead of the check.
    property bool isError: false
    // The widest the card may grow before the text wraps.
    property real maximumWidth: 480

    implicitWidth: card.implicitWidth
    Accessible.role: root.isError ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: root.message
    implicitHeight: card.implicitHeight

    // A soft shadow below the card, drawn the same in both appearances.
    Rectangle {
        x: card.x
        y: card.y + Units.spacingXS
        width: card.width
        height: card.height
        radius: Units.radiusM + Units.spacingXXS
        color: AppAppearance.fixedBlack(0.1)
    }

    Rectangle {
        id: card
        anchors.fill: parent
        implicitWidth: row.implicitWidth + 2 * Units.spacingL + Units.spacingXS
        implicitHeight: row.implicitHeight + 2 * Units.spacingM
        radius: Units.radiusM + Units.spacingXXS
        color: AppAppearance.controlBackgroundColor
        border.color: AppAppearance.separatorColor

        RowLayout {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.maximumWidth - 2 * Units.spacingL)
            spacing: Units.spacingM

            SymbolIcon {
                name: root.isError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                color: root.isError ? AppAppearance.dangerColor : AppAppearance.successColor
                Layout.preferredWidth: Units.spacingL + Units.spacingXS
                Layout.preferredHeight: Units.spacingL + Units.spacingXS
            }
            Text {
                objectName: "successToastMessage"
                Layout.fillWidth: true
                Layout.maximumWidth: root.maximumWidth - 2 * Units.spacingL - Units.spacingXL
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Units.fontBody
                color: AppAppearance.labelColor
            }
        }
    }
}
