import QtQuick
import Zorvath.DesignSystem

// The line-drawn face that stands for an agent: open when its row is expanded.
DrawnIcon {
    property bool isExpanded: false
    shape: isExpanded ? DrawnIconPaths.AgentOpenFace : DrawnIconPaths.AgentClosedFace
}
