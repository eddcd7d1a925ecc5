pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A row of equally wide segments of which one is picked, in the design
// system's look in light and dark; `compact` is the small form used inside
// popovers. Each segment is named by `segmentNamePrefix` and its index. An
// index no segment has picks none.
Rectangle {
    id: root

    required property list<string> titles
    required property int currentIndex
    property string segmentNamePrefix: "segment_"
    property bool compact: false

    signal picked(int index)

    readonly property real innerRadius: root.compact ? Units.radiusS : Units.radiusM - 2

    // Wide enough for every title in bold, so equal shares elide none.
    implicitWidth: Math.max(284, root.titles.length * (root.widestTitleWidth() + 2 * Units.spacingS)
                                 + (root.titles.length + 1) * Units.spacingXXS)
    implicitHeight: root.compact ? Units.controlHeightS : Units.controlHeightS + 2 * Units.spacingXXS
    radius: root.innerRadius + Units.spacingXXS
    color: AppAppearance.controlFillColor

    function widestTitleWidth(): real {
        let widest = 0
        for (let i = 0; i < root.titles.length; ++i)
            widest = Math.max(widest, boldTitleMetrics.advanceWidth(root.titles[i]))
        return Math.ceil(widest)
    }

    FontMetrics {
        id: boldTitleMetrics
        font.pixelSize: root.compact ? Units.fontCaption : Units.fontBody
        font.weight: Font.DemiBold
    }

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
                // Equal shares, so the bold title of the picked one moves nothing.
                width: (row.width - (root.titles.length - 1) * row.spacing) / root.titles.length
                height: row.height
                // Shows the pick without toggling it: the owner's index decides.
                checked: root.currentIndex === segment.index
                Accessible.name: segment.modelData
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: segment.checked
                Accessible.onPressAction: root.picked(segment.index)
                focusPolicy: Qt.TabFocus
                onClicked: root.picked(segment.index)
                Keys.onReturnPressed: root.picked(segment.index)
                Keys.onEnterPressed: root.picked(segment.index)
                Keys.onLeftPressed: root.picked(Math.max(0, segment.index - 1))
                Keys.onRightPressed: root.picked(Math.min(root.titles.length - 1, segment.index + 1))
                FocusRing { shown: segment.visualFocus; radius: root.innerRadius }
                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: segment.modelData
                    font.pixelSize: root.compact ? Units.fontCaption : Units.fontBody
                    font.weight: segment.checked ? Font.DemiBold : Font.Normal
                    color: segment.checked ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
                }
                background: Rectangle {
                    radius: root.innerRadius
                    color: segment.checked ? AppAppearance.cardBackgroundColor
                                              : (segment.hovered ? AppAppearance.hoverBackgroundColor : "transparent")
                    border.width: segment.checked ? 1 : 0
                    border.color: AppAppearance.separatorColor
                }
            }
        }
    }
}
