pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A row of segments of which one is picked, in the design system's look in
// light and dark. Each segment is named by `segmentNamePrefix` and its index.
Rectangle {
    id: root

    required property list<string> titles
    required property int currentIndex
    property string segmentNamePrefix: "segment_"

    signal picked(int index)

    implicitWidth: 284
    implicitHeight: Units.controlHeightS + 2 * Units.spacingXXS
    radius: Units.radiusM
    color: AppAppearance.controlFillColor

    RowLayout {
        anchors.fill: parent
        anchors.margins: Units.spacingXXS
        spacing: Units.spacingXXS

        Repeater {
            model: root.titles
            delegate: AbstractButton {
                id: segment
                required property string modelData
                required property int index
                readonly property bool isSelected: root.currentIndex === segment.index
                objectName: root.segmentNamePrefix + segment.index
                Layout.fillWidth: true
                Layout.fillHeight: true
                onClicked: root.picked(segment.index)
                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: segment.modelData
                    font.pixelSize: Units.fontBody
                    font.weight: segment.isSelected ? Font.DemiBold : Font.Normal
                    color: segment.isSelected ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                }
                background: Rectangle {
                    radius: Units.radiusM - 2
                    color: segment.isSelected ? AppAppearance.cardBackgroundColor : "transparent"
                    border.width: segment.isSelected ? 1 : 0
                    border.color: AppAppearance.separatorColor
                }
            }
        }
    }
}
