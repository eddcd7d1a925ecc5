import QtQuick
import QtQuick.Shapes
import Zorvath.DesignSystem

// One of the inspector header's icons: two stroked layers drawn on the
// 22-unit grid, the second on top, in the colour its user sets.
Item {
    id: root

    required property int lowerShape
    required property int upperShape
    required property real lowerOpacity
    required property real upperOpacity
    required property real lineWidth
    required property color color

    // The design's frame: one grid unit per point.
    readonly property int frameSize: 22

    implicitWidth: root.frameSize
    implicitHeight: root.frameSize
    Accessible.ignored: true

    component Layer: Shape {
        id: layer
        required property int shape
        anchors.fill: parent
        ShapePath {
            fillColor: "transparent"
            strokeColor: root.color
            strokeWidth: root.lineWidth
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            miterLimit: 10
            PathSvg { path: DrawnIconPaths.svgPath(layer.shape, root.width, root.height) }
        }
    }

    Layer {
        shape: root.lowerShape
        opacity: root.lowerOpacity
    }
    Layer {
        shape: root.upperShape
        opacity: root.upperOpacity
    }
}
