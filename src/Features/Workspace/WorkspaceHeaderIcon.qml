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
        required property color color
        required property real lineWidth
        anchors.fill: parent
        ShapePath {
            fillColor: "transparent"
            strokeColor: layer.color
            strokeWidth: layer.lineWidth
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            miterLimit: 10
            PathSvg { path: DrawnIconPaths.svgPath(layer.shape, layer.width, layer.height) }
        }
    }

    Layer {
        shape: root.lowerShape
        color: root.color
        lineWidth: root.lineWidth
        opacity: root.lowerOpacity
    }
    Layer {
        shape: root.upperShape
        color: root.color
        lineWidth: root.lineWidth
        opacity: root.upperOpacity
    }
}
