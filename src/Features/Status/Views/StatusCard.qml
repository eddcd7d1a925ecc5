import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// The frame every status card shares: symbol and title, the refreshing note at
// the trailing end, the card's content below, on the control background.
Rectangle {
    id: root

    required property string title
    required property string systemImage
    required property bool isRefreshing
    property int padding: Units.spacingL
    default property alias content: body.data

    implicitWidth: column.implicitWidth + 2 * root.padding
    implicitHeight: column.implicitHeight + 2 * root.padding
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: root.padding
        spacing: Units.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingS
            SymbolIcon {
                Layout.preferredWidth: Units.iconS
                Layout.preferredHeight: Units.iconS
                name: root.systemImage
                color: AppAppearance.labelColor
            }
            Text {
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
            }
            SettingsInlineRefreshStatus {
                isRefreshing: root.isRefreshing
            }
        }

        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: Units.spacingM
        }

        Item { Layout.fillHeight: true }
    }
}
