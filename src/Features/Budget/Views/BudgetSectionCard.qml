import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// The frame of a budget page section: a titled column on the control background.
Rectangle {
    id: root

    default property alias content: body.data
    property alias header: headerRow.data
    required property string title
    required property string symbol

    implicitHeight: body.implicitHeight + headerRow.implicitHeight + Units.spacingM + 2 * Units.spacingL
    radius: Units.radiusL
    color: AppAppearance.controlBackgroundColor

    RowLayout {
        id: headerRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Units.spacingL
        spacing: Units.spacingS

        SymbolIcon {
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
            name: root.symbol
            color: AppAppearance.labelColor
        }
        Text {
            text: root.title
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
    }
    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: headerRow.bottom
        anchors.topMargin: Units.spacingM
        anchors.leftMargin: Units.spacingL
        anchors.rightMargin: Units.spacingL
        spacing: Units.spacingS
    }
}
