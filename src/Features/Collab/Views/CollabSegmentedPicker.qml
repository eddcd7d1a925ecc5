pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A row of segments bound to one integer setting; a value no segment offers
// selects none and stays until a segment is chosen.
Rectangle {
    id: root

    required property list<string> titles
    required property list<int> values
    required property int value
    property string segmentNamePrefix: "segment_"

    signal chosen(int value)

    implicitWidth: row.implicitWidth + 2 * Units.spacingXXS
    implicitHeight: Units.controlHeightS
    radius: Units.radiusS + Units.spacingXXS
    color: AppAppearance.controlFillColor

    ButtonGroup { id: group }

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: Units.spacingXXS
        spacing: Units.spacingXXS

        Repeater {
            model: root.titles
            delegate: AbstractButton {
                id: segment
                required property string modelData
                required property int index
                objectName: root.segmentNamePrefix + segment.index
                width: (row.width - (root.titles.length - 1) * row.spacing) / root.titles.length
                height: row.height
                checkable: true
                checked: root.values[segment.index] === root.value
                ButtonGroup.group: group
                Accessible.name: segment.modelData
                onClicked: root.chosen(root.values[segment.index])
                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: segment.modelData
                    font.pixelSize: Units.fontCaption
                    font.weight: segment.checked ? Font.DemiBold : Font.Normal
                    color: segment.checked ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                }
                background: Rectangle {
                    radius: Units.radiusS
                    color: segment.checked ? AppAppearance.cardBackgroundColor
                                           : (segment.hovered ? AppAppearance.hoverBackgroundColor : "transparent")
                    border.width: segment.checked ? 1 : 0
                    border.color: AppAppearance.separatorColor
                }
            }
        }
    }
}
