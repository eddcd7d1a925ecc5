import QtQuick
import QtQuick.Shapes
import Zorvath.DesignSystem

// Strokes one of the drawn icon shapes in a size × size frame.
Item {
    id: root

    property real size: 16
    property int shape: DrawnIconPaths.AgentClosedFace
    readonly property string pathData: DrawnIconPaths.svgPath(shape, size, size)

    width: size
    height: size
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        ShapePath {
            fillColor: "transparent"
            strokeColor: AppAppearance.secondaryLabelColor
            strokeWidth: DrawnIconPaths.lineWidth(root.size)
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            miterLimit: 10
            PathSvg { path: root.pathData }
        }
    }
}
