import QtQuick
import Zorvath.DesignSystem

// A card of the collaboration panel: its parts stacked on a faint tint of
// its colour, outlined in the same colour.
Rectangle {
    id: root

    required property color tint
    property real fillOpacity: 0.06
    property int padding: Units.spacingM
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 2 * root.padding
    radius: Units.radiusM + Units.spacingXXS
    color: Qt.alpha(root.tint, root.fillOpacity)
    border.width: 1
    border.color: Qt.alpha(root.tint, 0.2)

    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: Units.spacingS
    }
}
