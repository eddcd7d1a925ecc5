import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Budget

// A status dot and its label, both in the status colour.
Row {
    id: root

    required property int status

    spacing: Units.spacingXS

    BudgetStatusStyle {
        id: style
        status: root.status
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: Units.spacingS
        height: Units.spacingS
        radius: Units.spacingXS
        color: style.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: style.label
        color: style.color
        font.pixelSize: Units.fontCaption
    }
}
