import QtQuick
import Zorvath.DesignSystem

// The line-drawn workspace folder: open when its item is expanded.
DrawnIcon {
    property bool isExpanded: false
    shape: isExpanded ? DrawnIconPaths.OpenWorkspaceFolder : DrawnIconPaths.ClosedWorkspaceFolder
}
