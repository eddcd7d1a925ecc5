import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A titled card of a settings page: the symbol and title over the content,
// at least 142 points high.
Rectangle {
    id: root

    required property string title
    required property string systemImage
    default property alias content: body.data

    implicitWidth: column.implicitWidth + 2 * root.padding
    implicitHeight: Math.max(142, column.implicitHeight + 2 * root.padding)
    readonly property int padding: 18
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: root.padding
        spacing: 14

        RowLayout {
            spacing: Units.spacingS
            SymbolIcon {
                Layout.preferredWidth: Units.iconM
                Layout.preferredHeight: Units.iconM
                name: root.systemImage
                color: AppAppearance.secondaryLabelColor
            }
            Text {
                objectName: "settingsCardTitle"
                text: root.title
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
            }
        }

        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: Units.spacingS
        }

        Item { Layout.fillHeight: true }
    }
}
